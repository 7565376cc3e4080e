// A tool's common options, its input, and its output seen through.
#include "tool_io.h"

#include "message_box.h"
#include "text_stream.h"

#include <cstdio>
#include <memory>
#include <new>

namespace quotefile {

std::unique_ptr<platform::ByteSource> openInput(const std::string& name)
{
    return name == "-" ? platform::openStandardInput() : platform::openFileSource(name.c_str());
}

bool answeredCommonOption(const std::string& arg, const char* name, const char* usage,
                          const char* help)
{
    if (arg == "--help" || arg == "-h") {
        std::fputs(usage, stdout);
        std::fputs(help, stdout);
        return true;
    }
    if (arg == "--version" || arg == "-V") {
        std::printf("%s (qotd) %s\n", name, QOTD_VERSION);
        return true;
    }
    return false;
}

int runTool(const char* name, int (*work)(int argc, char** argv), int argc, char** argv)
{
    prepareOutput();
    try {
        return work(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", name);
        return FAILED;
    }
}

int finishOutput(const char* name, int status)
{
    if (!platform::allWritten(stdout)) {
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", name,
                     systemErrorText().c_str());
        status = FAILED;
    }
    return platform::allWritten(stderr) ? status : FAILED;
}

} // namespace quotefile
