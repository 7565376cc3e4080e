// A message box back end for tests: records each box instead of showing it.
#pragma once

#include "message_box.h"

#include <string>
#include <vector>

struct RecordedBox {
    std::string text;
    std::string caption;
    unsigned style;

    bool operator==(const RecordedBox& other) const
    {
        return text == other.text && caption == other.caption && style == other.style;
    }
};

/// Records the boxes shown while it exists.
class RecordingBox {
  public:
    RecordingBox()
    {
        platform::setMessageBoxBackend(
            [this](const char* text, const char* caption, unsigned style) {
                boxes.push_back({text, caption, style});
            });
    }
    ~RecordingBox() { platform::setMessageBoxBackend(nullptr); }
    RecordingBox(const RecordingBox&) = delete;
    RecordingBox& operator=(const RecordingBox&) = delete;

    std::vector<RecordedBox> boxes;
};
