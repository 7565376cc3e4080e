// fopen for the quote stream on POSIX systems: the file's bytes through read(2), which hands
// over what a pipe or terminal has as soon as it is there.
#include "text_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace platform {

namespace {

class FileSource : public ByteSource {
  public:
    explicit FileSource(int fd) : fd_(fd) {}
    ~FileSource() override { close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    long read(unsigned char* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t count = ::read(fd_, buffer, size);
            if (count >= 0 || errno != EINTR) {
                return count < 0 ? -1 : static_cast<long>(count);
            }
        }
    }

  private:
    const int fd_;
};

} // namespace

Stream* fopen(const char* name, const char* mode)
{
    if (!isReadMode(mode)) {
        return nullptr;
    }
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<ByteSource> source(new (std::nothrow) FileSource(fd));
    if (source == nullptr) {
        close(fd); // no memory for the stream: not opened, as with the C library's fopen
        return nullptr;
    }
    return openStream(std::move(source));
}

} // namespace platform
