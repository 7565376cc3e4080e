// The quote stream: text-mode line reads over a source of raw bytes.
#pragma once

#include "platform.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace platform {

/// Where a stream's bytes come from: the file (file_source), or memory in tests.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    /// Sources are allocated through the C library, whose failure is a null pointer: the C++
    /// runtime's own nothrow new throws and catches inside, which ends the program when no
    /// memory is left for the exception either. fopen allocates with `new (std::nothrow)`.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept
    {
        return std::malloc(size);
    }
    static void* operator new(std::size_t size)
    {
        void* block = std::malloc(size);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
    static void operator delete(void* block) noexcept { std::free(block); }

    /// Reads up to `size` bytes into `buffer`, returning as soon as any are there. Returns
    /// how many were read, 0 at the end, or -1 on a read error.
    virtual long read(unsigned char* buffer, std::size_t size) = 0;
};

/// A text-mode stream over `source`.
Stream* openStream(std::unique_ptr<ByteSource> source);

/// Whether opening a named pipe waits for its writer.
enum class PipeWriter {
    NOT_AWAITED, // qotd's own file: a pipe no one writes to is an empty file, shown at once
    AWAITED,     // a tool's input, which waits for what it was given, as cat does
};

/// The bytes of the file `name`, or null when it cannot be opened. fopen reads through it.
std::unique_ptr<ByteSource> openFileSource(const char* name,
                                           PipeWriter writer = PipeWriter::NOT_AWAITED);

/// The bytes of standard input, or null without memory for them. Reading them leaves
/// standard input itself open.
std::unique_ptr<ByteSource> openStandardInput();

/// Reads a line as fgets does and returns how many characters it read, or -1 where fgets
/// returns nullptr. The count tells a NUL byte read from the file, which ends the line for
/// whatever reads it as a C string, from the terminating one. The tools for the quote file
/// read with it.
int readLine(char* line, int size, Stream* stream);

} // namespace platform
