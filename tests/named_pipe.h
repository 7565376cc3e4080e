// A named pipe with a writer that is there before its reader starts, as a program that feeds
// a pipe is: what it wrote waits in the pipe, and the reader sees its end once the writer
// closes it.
#pragma once

#include "wait_for.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class NamedPipeWriter {
  public:
    /// Makes the named pipe `path` and writes `bytes` into it. (Opened for reading and
    /// writing, as only that open does not wait for a reader.)
    NamedPipeWriter(const std::string& path, const std::string& bytes)
        : path_(std::filesystem::absolute(path))
    {
        mkfifo(path.c_str(), 0600);
        fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
        [[maybe_unused]] const ssize_t written = write(fd_, bytes.data(), bytes.size());
    }
    ~NamedPipeWriter() { closeOnceOpenedBy(-1); }
    NamedPipeWriter(const NamedPipeWriter&) = delete;
    NamedPipeWriter& operator=(const NamedPipeWriter&) = delete;

    /// Closes the writer's end once the process `reader` has the pipe open (at once for -1),
    /// so that nothing written is lost with the last open end.
    void closeOnceOpenedBy(pid_t reader)
    {
        if (fd_ < 0) {
            return;
        }
        if (reader > 0) {
            waitFor([&] { return hasOpen(reader); });
        }
        close(fd_);
        fd_ = -1;
    }

  private:
    // Whether `process` has the pipe open, once it runs its own program: until then it holds a
    // copy of this process's descriptors.
    bool hasOpen(pid_t process) const
    {
        std::error_code error;
        const std::filesystem::path proc = "/proc/" + std::to_string(process);
        if (std::filesystem::read_symlink(proc / "exe", error) ==
            std::filesystem::read_symlink("/proc/self/exe", error)) {
            return false;
        }
        const std::filesystem::path fds = proc / "fd";
        for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
            if (std::filesystem::read_symlink(fd, error) == path_) {
                return true;
            }
        }
        return false;
    }

    const std::filesystem::path path_;
    int fd_ = -1;
};
