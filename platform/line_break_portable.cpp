// lineBreakMask for any processor: one byte at a time. The Windows build uses it too, so that
// its tests cover this version.
#include "line_break.h"

namespace platform {

unsigned lineBreakMask(const unsigned char* block)
{
    unsigned mask = 0;
    for (std::size_t k = 0; k < LINE_BREAK_BLOCK; k++) {
        mask |= isLineBreak(block[k]) ? 1U << k : 0U;
    }
    return mask;
}

} // namespace platform
