// Finding the bytes that end or change a line in text mode (LF, CR, Ctrl-Z), a window of
// bytes at a time, and copying such windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr unsigned char CTRL_Z = 0x1A;

/// Whether `byte` is one the text-mode stream must look at: LF, CR or Ctrl-Z.
constexpr bool isLineBreak(unsigned char byte)
{
    return byte == '\n' || byte == '\r' || byte == CTRL_Z;
}

/// The bytes a scan looks at together: one bit each in a mask.
constexpr std::size_t LINE_BREAK_WINDOW = 64;

/// Which of the LINE_BREAK_WINDOW bytes at `window` are LF, CR or Ctrl-Z: bit k for byte k.
/// The build picks one of two versions: SSE2 on x86-64 Linux, and a byte loop everywhere else.
std::uint64_t lineBreakMask(const unsigned char* window);

/// Copies the LINE_BREAK_WINDOW bytes at `window` to `to`, with whole-register moves: a
/// memcpy of that size may come out as `rep movs` where the compiler guesses a path is rare,
/// and that takes several times as long for a line.
void copyWindow(char* to, const unsigned char* window);

/// Whether any of the LINE_BREAK_WINDOW bytes at `window` is at most Ctrl-Z. Only such a
/// window can hold a LF, CR or Ctrl-Z: text without control characters passes this quicker
/// test, and only the windows that fail it need lineBreakMask.
bool hasControlByte(const unsigned char* window);

} // namespace platform
