// fopen for the quote stream: the file's raw bytes through the C library's binary reads.
#include "text_stream.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

class FileSource : public ByteSource {
  public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    ~FileSource() override { std::fclose(file_); }

    long read(unsigned char* buffer, std::size_t size) override
    {
        const std::size_t count = std::fread(buffer, 1, size, file_);
        if (count == 0 && std::ferror(file_)) {
            return -1;
        }
        return static_cast<long>(count);
    }

  private:
    std::FILE* file_;
};

} // namespace

Stream* fopen(const char* name, const char* mode)
{
    // Text-mode reading is all the program asks for; anything that could write or create
    // a file is refused.
    if (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rt") != 0) {
        return nullptr;
    }
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    return openStream(std::make_unique<FileSource>(file));
}

} // namespace platform
