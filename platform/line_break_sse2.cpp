// lineBreakMask with SSE2, which every x86-64 processor has: the block in one step.
#include "line_break.h"

#include <emmintrin.h>

namespace platform {

unsigned lineBreakMask(const unsigned char* block)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(CTRL_Z))));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}

} // namespace platform
