// The windowed message box, shown by a module that is loaded only when a display is there.
#pragma once

#include <cstdlib>

namespace platform {

/// Whether the environment variable `name` (DISPLAY, WAYLAND_DISPLAY) is set and not empty.
inline bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

/// Shows the box in a desktop window and waits until it is dismissed. Returns false, having
/// shown nothing, when there is no display, it does not answer, or the module is missing.
bool showWindowedBox(const char* text, const char* caption, unsigned style);

/// The module's file name, and the one function it exports: it shows a box whose text and
/// caption are UTF-8, and returns 1 once it has been dismissed, 0 when no display answers.
constexpr const char* WINDOWED_BOX_MODULE = "qotd_qt.so";
constexpr const char* WINDOWED_BOX_ENTRY = "qotd_show_windowed_box";
using WindowedBoxEntry = int (*)(const char* text, const char* caption, unsigned style);

} // namespace platform
