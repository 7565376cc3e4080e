// The quote file's bytes on Windows, through ReadFile; and standard input's the same way.
#include "text_stream.h"
#include "utf16_win32.h"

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

// Owns `file`: the source closes it, or it is closed here when there is no memory for the
// source.
std::unique_ptr<ByteSource> sourceOwning(HANDLE file)
{
    std::unique_ptr<ByteSource> source(new (std::nothrow) FileSource(file));
    if (source == nullptr) {
        CloseHandle(file);
    }
    return source;
}

} // namespace

std::unique_ptr<ByteSource> openFileSource(const char* name, PipeWriter)
{
    // Opening a pipe on Windows never waits: a named pipe is there only while its server is.
    const HANDLE file =
        CreateFileW(utf16(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : sourceOwning(file);
}

std::unique_ptr<ByteSource> openStandardInput()
{
    const HANDLE process = GetCurrentProcess();
    HANDLE input = nullptr;
    if (!DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &input, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return sourceOwning(input);
}

} // namespace platform
