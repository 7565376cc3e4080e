// The tools' platform parts on POSIX systems: output bytes as written, the system's words for
// a failure, and text converted to UTF-8 by iconv.
#include "tool_io.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iconv.h>
#include <utility>

namespace quotefile {

void prepareOutput()
{
    // A write past the file-size limit (ulimit -f) fails as a write, said and cleaned up,
    // rather than killing the tool with its output half written.
    signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    return {argv, argv + argc};
}

std::string systemErrorText()
{
    return std::strerror(errno);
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
