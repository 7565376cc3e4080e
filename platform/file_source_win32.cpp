// fopen for the quote stream on Windows: the file's bytes through ReadFile.
#include "text_stream.h"

#include <new>

#include <windows.h>

namespace platform {

namespace {

class FileSource : public ByteSource {
  public:
    explicit FileSource(HANDLE file) : file_(file) {}
    ~FileSource() override { CloseHandle(file_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    long read(unsigned char* buffer, std::size_t size) override
    {
        DWORD count = 0;
        if (!ReadFile(file_, buffer, static_cast<DWORD>(size), &count, nullptr)) {
            // A pipe whose writer has gone reads as the end, as it does on POSIX systems.
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        }
        return static_cast<long>(count);
    }

  private:
    const HANDLE file_;
};

} // namespace

Stream* fopen(const char* name, const char* mode)
{
    if (!isReadMode(mode)) {
        return nullptr;
    }
    const HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    std::unique_ptr<ByteSource> source(new (std::nothrow) FileSource(file));
    if (source == nullptr) {
        CloseHandle(file); // no memory for the stream: not opened, as with the C library's fopen
        return nullptr;
    }
    return openStream(std::move(source));
}

} // namespace platform
