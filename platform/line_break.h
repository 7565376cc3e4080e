// Finding the bytes that end a run of plain text in text mode: LF, CR and Ctrl-Z.
#pragma once

namespace platform {

constexpr unsigned char CTRL_Z = 0x1A;

/// Whether `byte` is one the text-mode stream must look at: LF, CR or Ctrl-Z.
constexpr bool isLineBreak(unsigned char byte)
{
    return byte == '\n' || byte == '\r' || byte == CTRL_Z;
}

/// The first LF, CR or Ctrl-Z in [`begin`, `end`), or `end` when there is none. The build picks
/// one of two versions: SSE2 on x86-64 Linux, a byte loop everywhere else.
const unsigned char* findLineBreak(const unsigned char* begin, const unsigned char* end);

} // namespace platform
