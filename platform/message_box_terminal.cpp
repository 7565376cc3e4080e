// The terminal box: what a message box shows, written as text where no window can be shown.
#include "message_box.h"
#include "platform.h"

#include <cstdio>
#include <string>

namespace platform {

void showTerminalBox(const char* text, const char* caption, unsigned style)
{
    std::string box = std::string(caption) + '\n' + text;
    if (box.back() != '\n') {
        box += '\n';
    }
    // Errors go where scripts expect them; a failed write is noticed at exit.
    std::FILE* out = (style & MB_ICONHAND) != 0 ? stderr : stdout;
    std::fwrite(box.data(), 1, box.size(), out);
    std::fflush(out);
}

} // namespace platform
