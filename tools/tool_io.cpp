// A tool's common options, its input read whole, and a check that its output got out.
#include "tool_io.h"

#include "text_stream.h"

#include <cstdio>
#include <memory>

namespace quotefile {

bool readInput(const std::string& name, std::string& bytes)
{
    const std::unique_ptr<platform::ByteSource> source =
        name == "-" ? platform::openStandardInput() : platform::openFileSource(name.c_str());
    if (source == nullptr) {
        return false;
    }
    bytes.clear();
    unsigned char buffer[64 * 1024];
    for (long count; (count = source->read(buffer, sizeof buffer)) != 0;) {
        if (count < 0) {
            return false;
        }
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(count));
    }
    return true;
}

bool answeredCommonOption(const std::string& arg, const char* name, const char* usage,
                          const char* help)
{
    if (arg == "--help") {
        std::fputs(usage, stdout);
        std::fputs(help, stdout);
        return true;
    }
    if (arg == "--version") {
        std::printf("%s (qotd) %s\n", name, QOTD_VERSION);
        return true;
    }
    return false;
}

bool outputWritten()
{
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::fflush(stderr) == 0 &&
           std::ferror(stderr) == 0;
}

} // namespace quotefile
