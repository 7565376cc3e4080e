// Finding the bytes that end or change a line in text mode (LF, CR, Ctrl-Z) sixteen at a time.
#pragma once

#include <cstddef>

namespace platform {

constexpr unsigned char CTRL_Z = 0x1A;

/// Whether `byte` is one the text-mode stream must look at: LF, CR or Ctrl-Z.
constexpr bool isLineBreak(unsigned char byte)
{
    return byte == '\n' || byte == '\r' || byte == CTRL_Z;
}

/// The bytes a scan looks at together.
constexpr std::size_t LINE_BREAK_BLOCK = 16;

/// Which of the LINE_BREAK_BLOCK bytes at `block` are LF, CR or Ctrl-Z: bit k for byte k. The
/// build picks one of two versions: SSE2 on x86-64 Linux, and a byte loop everywhere else.
unsigned lineBreakMask(const unsigned char* block);

} // namespace platform
