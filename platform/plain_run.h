// The text-mode stream's inner step: copying a run of plain bytes, up to the next byte that
// ends or changes a line (LF, CR, Ctrl-Z).
#pragma once

#include "quote_format.h"

#include <cstddef>

namespace platform {

/// Whether `byte` ends or changes a line in text mode: LF ends it, CR may (before a LF), and
/// Ctrl-Z ends the file.
constexpr bool endsOrChangesLine(unsigned char byte)
{
    return byte == '\n' || byte == '\r' || byte == CTRL_Z;
}

/// Copies the bytes at `from` to `to` up to the first that ends or changes a line, or up to
/// `size` bytes; returns how many were plain. A byte at a time: the portable step, and the
/// tail of the faster one.
inline std::size_t copyPlainBytes(char* to, const unsigned char* from, std::size_t size)
{
    std::size_t count = 0;
    for (; count < size && !endsOrChangesLine(from[count]); count++) {
        to[count] = static_cast<char>(from[count]);
    }
    return count;
}

/// The same as copyPlainBytes, but it may also write the bytes after the plain ones, up to
/// `size` in all. The build picks one of two versions: sixteen bytes a step with SSE2 on
/// x86-64 Linux, and copyPlainBytes everywhere else.
std::size_t copyPlainRun(char* to, const unsigned char* from, std::size_t size);

} // namespace platform
