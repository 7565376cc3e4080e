// The window scans and copies with SSE2, which every x86-64 processor has: sixteen bytes in
// each step.
#include "line_break.h"

#include <emmintrin.h>

namespace platform {

namespace {

// Block `block` (sixteen bytes) of the window at `window`, and of `to`.
__m128i load(const unsigned char* window, int block)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(window) + block);
}

void store(char* to, int block, __m128i bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to) + block, bytes);
}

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

void copyWindow(char* to, const unsigned char* window)
{
    // All loads before any store: `to` may overlap the window, for all the compiler knows,
    // and this way the loads of a check just before can serve.
    const __m128i first = load(window, 0), second = load(window, 1), third = load(window, 2),
                  fourth = load(window, 3);
    store(to, 0, first);
    store(to, 1, second);
    store(to, 2, third);
    store(to, 3, fourth);
}

bool hasControlByte(const unsigned char* window)
{
    // The least of the four blocks, byte by byte: at most Ctrl-Z where any of them is.
    const __m128i least = _mm_min_epu8(_mm_min_epu8(load(window, 0), load(window, 1)),
                                       _mm_min_epu8(load(window, 2), load(window, 3)));
    const __m128i atMostCtrlZ =
        _mm_cmpeq_epi8(_mm_min_epu8(least, _mm_set1_epi8(static_cast<char>(CTRL_Z))), least);
    return _mm_movemask_epi8(atMostCtrlZ) != 0;
}

} // namespace platform
