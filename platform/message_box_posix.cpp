// The platform's box on POSIX systems: a desktop window when a display answers, else the
// terminal box.
#include "message_box.h"
#include "windowed_box.h"

namespace platform {

void showPlatformBox(const char* text, const char* caption, unsigned style)
{
    if (!showWindowedBox(text, caption, style)) {
        showTerminalBox(text, caption, style);
    }
}

} // namespace platform
