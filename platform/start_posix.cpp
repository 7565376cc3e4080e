// The task start-up on POSIX systems: main calls winMain once and exits with its result.
#include "message_box_terminal.h"
#include "test.h"

#include <cstdio>
#include <string>

namespace {

// Like a Windows command line: the arguments after the program's name, joined by spaces.
std::string commandLine(int argc, char** argv)
{
    std::string line;
    for (int k = 1; k < argc; k++) {
        line += (k > 1 ? " " : "") + std::string(argv[k]);
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr int SW_SHOWNORMAL = 1;
    std::string cmdLine = commandLine(argc, argv);
    const int result = winMain(nullptr, nullptr, cmdLine.data(), SW_SHOWNORMAL);
    // A box that could not be written to the terminal was never shown.
    if (!platform::allWritten(stdout) || !platform::allWritten(stderr)) {
        return 1;
    }
    return result;
}
