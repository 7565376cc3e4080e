// The tools' platform parts on POSIX systems: output bytes as written, the system's words for
// a failure, a file replaced whole, and text converted to UTF-8 by iconv.
#include "tool_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace quotefile {

void prepareOutput() {}

std::string systemErrorText()
{
    return std::strerror(errno);
}

bool replaceFile(const std::string& path, const std::string& bytes)
{
    // A new file of its own beside the old one, on the same file system, so that the rename
    // that puts it in place is one step: the old file is there, whole, until it is.
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
        temporary = path + ".new-" + std::to_string(random());
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    written = written && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    const int reason = errno; // kept for systemErrorText, past the clean-up
    unlink(temporary.c_str());
    errno = reason;
    return false;
}

bool toUtf8(const std::string& encoding, std::string& bytes, std::string& reason, long long offset)
{
    const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        reason = "iconv knows no encoding of that name";
        return false;
    }
    std::string converted;
    char buffer[64 * 1024];
    char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    bool done = false;
    bool failed = false;
    while (!done && !failed) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // With the input used up, a last call with none writes what a stateful encoding holds.
        const std::size_t result = inLeft > 0 ? iconv(converter, &in, &inLeft, &out, &outLeft)
                                              : iconv(converter, nullptr, nullptr, &out, &outLeft);
        converted.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result == static_cast<std::size_t>(-1)) {
            failed = errno != E2BIG; // a full buffer only needs emptying
        } else {
            done = inLeft == 0 && out == buffer;
        }
    }
    iconv_close(converter);
    if (failed) {
        reason = "byte " + std::to_string(offset + (in - bytes.data()) + 1) + " is not text in it";
        return false;
    }
    bytes = std::move(converted);
    return true;
}

} // namespace quotefile
