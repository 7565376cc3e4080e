// findLineBreak with SSE2, which every x86-64 processor has: sixteen bytes at a time.
#include "line_break.h"

#include <emmintrin.h>

namespace platform {

const unsigned char* findLineBreak(const unsigned char* begin, const unsigned char* end)
{
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i carriageReturns = _mm_set1_epi8('\r');
    const __m128i ctrlZs = _mm_set1_epi8(static_cast<char>(CTRL_Z));
    const unsigned char* at = begin;
    for (; end - at >= 16; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, lineFeeds), _mm_cmpeq_epi8(chunk, carriageReturns)),
            _mm_cmpeq_epi8(chunk, ctrlZs));
        if (const int mask = _mm_movemask_epi8(found)) {
            return at + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
    while (at < end && !isLineBreak(*at)) {
        at++;
    }
    return at;
}

} // namespace platform
