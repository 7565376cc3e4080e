// findLineBreak for any processor: one byte at a time. The Windows build uses it too, so
// that its tests cover this version.
#include "line_break.h"

namespace platform {

const unsigned char* findLineBreak(const unsigned char* begin, const unsigned char* end)
{
    const unsigned char* at = begin;
    while (at < end && !isLineBreak(*at)) {
        at++;
    }
    return at;
}

} // namespace platform
