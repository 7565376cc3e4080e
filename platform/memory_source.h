// A byte source in memory: a file read whole by the quote file's tools, and the reader's tests
// and the fuzz targets, which need no disk.
#pragma once

#include "text_stream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

/// Hands out a copy of its bytes, at most `chunk` at a time (as a pipe may), and then ends,
/// or fails when `failAtEnd` is set.
class MemorySource : public platform::ByteSource {
  public:
    MemorySource(const void* data, std::size_t size, std::size_t chunk = SIZE_MAX,
                 bool failAtEnd = false)
        : bytes_(static_cast<const char*>(data), size), chunk_(chunk), failAtEnd_(failAtEnd)
    {}

    long read(unsigned char* buffer, std::size_t size) override
    {
        if (offset_ == bytes_.size() && failAtEnd_) {
            return -1;
        }
        const std::size_t count = std::min({size, chunk_, bytes_.size() - offset_});
        bytes_.copy(reinterpret_cast<char*>(buffer), count, offset_);
        offset_ += count;
        return static_cast<long>(count);
    }

  private:
    std::string bytes_;
    std::size_t chunk_;
    bool failAtEnd_;
    std::size_t offset_ = 0;
};

/// A text-mode stream over a copy of `size` bytes at `data`.
inline platform::Stream* openMemoryStream(const void* data, std::size_t size)
{
    return platform::openStream(std::make_unique<MemorySource>(data, size));
}
