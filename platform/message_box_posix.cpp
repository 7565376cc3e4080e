// The platform's box on POSIX systems: the terminal box.
#include "message_box.h"

namespace platform
{

void showPlatformBox(const char* text, const char* caption, unsigned style)
{
    showTerminalBox(text, caption, style);
}

} // namespace platform
