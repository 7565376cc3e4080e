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

/// Whether fopen's `mode` is one it offers: "r" or "rt". Reading is all the program asks
/// for; anything that could write or create a file is refused.
bool isReadMode(const char* mode);

} // namespace platform
