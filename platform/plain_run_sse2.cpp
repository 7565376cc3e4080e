// The plain-run step with SSE2, which every x86-64 processor has: sixteen bytes compared and
// copied at a time, and the last few a byte at a time.
#include "plain_run.h"

#include <emmintrin.h>

namespace platform {

std::size_t copyPlainRun(char* to, const unsigned char* from, std::size_t size)
{
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(CTRL_Z));
    std::size_t count = 0;
    for (; count + 16 <= size; count += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count), bytes);
        const __m128i found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn)),
            _mm_cmpeq_epi8(bytes, ctrlZ));
        if (const int marks = _mm_movemask_epi8(found)) {
            return count + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(marks)));
        }
    }
    return count + copyPlainBytes(to + count, from + count, size - count);
}

} // namespace platform
