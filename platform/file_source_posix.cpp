// The quote file's bytes on POSIX systems, through read(2), which hands over what a pipe or
// terminal has as soon as it is there; and standard input's the same way.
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

// Owns `fd`: the source closes it, or it is closed here when there is no memory for the source.
std::unique_ptr<ByteSource> sourceOwning(int fd)
{
    std::unique_ptr<ByteSource> source(new (std::nothrow) FileSource(fd));
    if (source == nullptr) {
        close(fd);
    }
    return source;
}

} // namespace

std::unique_ptr<ByteSource> openFileSource(const char* name, PipeWriter writer)
{
    if (writer == PipeWriter::AWAITED) {
        const int fd = open(name, O_RDONLY | O_CLOEXEC);
        return fd < 0 ? nullptr : sourceOwning(fd);
    }
    // Opened without waiting, so that a named pipe no one writes to cannot hold the start up
    // for ever: it then reads as an empty file. The reads wait as usual, so a pipe whose
    // writer is there delivers what it sends.
    const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd);
        return nullptr;
    }
    return sourceOwning(fd);
}

std::unique_ptr<ByteSource> openStandardInput()
{
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? nullptr : sourceOwning(fd);
}

} // namespace platform
