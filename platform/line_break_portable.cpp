// The window scans for any processor, one byte at a time, and the window copy. The Windows
// build uses them too, so that its tests cover this version.
#include "line_break.h"

#include <cstring>

namespace platform {

std::uint64_t lineBreakMask(const unsigned char* window)
{
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < LINE_BREAK_WINDOW; k++) {
        mask |= isLineBreak(window[k]) ? std::uint64_t{1} << k : 0;
    }
    return mask;
}

void copyWindow(char* to, const unsigned char* window)
{
    std::memcpy(to, window, LINE_BREAK_WINDOW);
}

bool hasControlByte(const unsigned char* window)
{
    for (std::size_t k = 0; k < LINE_BREAK_WINDOW; k++) {
        if (window[k] <= CTRL_Z) {
            return true;
        }
    }
    return false;
}

} // namespace platform
