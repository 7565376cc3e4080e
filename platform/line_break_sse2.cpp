// lineBreakMask with SSE2, which every x86-64 processor has: sixteen bytes in each step.
#include "line_break.h"

#include <emmintrin.h>

namespace platform {

namespace {

// Bit k for each LF, CR or Ctrl-Z among the sixteen bytes at `block`.
std::uint64_t blockMask(const unsigned char* block)
{
    static_assert(('\n' | 0x10) == CTRL_Z, "LF and Ctrl-Z differ in one bit");
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    // LF and Ctrl-Z differ only in bit 4: with it set, one comparison finds both.
    const __m128i lineFeedOrCtrlZ = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x10)),
                                                   _mm_set1_epi8(static_cast<char>(CTRL_Z)));
    const __m128i found = _mm_or_si128(lineFeedOrCtrlZ, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}

} // namespace

std::uint64_t lineBreakMask(const unsigned char* window)
{
    static_assert(LINE_BREAK_WINDOW == 64, "four blocks of sixteen");
    return blockMask(window) | blockMask(window + 16) << 16 | blockMask(window + 32) << 32 |
           blockMask(window + 48) << 48;
}

} // namespace platform
