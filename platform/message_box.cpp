// MessageBox: hands each box to the platform's back end, or to the one a test installed.
#include "message_box.h"
#include "display_text.h"
#include "platform.h"

#include <utility>

namespace platform {

namespace {
MessageBoxBackend installedBackend;
}

void setMessageBoxBackend(MessageBoxBackend backend)
{
    installedBackend = std::move(backend);
}

int MessageBox(Handle, const char* text, const char* caption, unsigned style)
{
    if (installedBackend) {
        installedBackend(text, caption, style);
    } else {
        // Decoded once here, so that a window and the terminal box it falls back to show the
        // same text.
        showPlatformBox(displayText(text).c_str(), displayText(caption).c_str(), style);
    }
    return 1; // the OK button, the only one there is
}

} // namespace platform
