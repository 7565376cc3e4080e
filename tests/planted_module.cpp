// A stand-in for the windowed box module. Each load adds a line to a file in the working
// folder, so that a test can tell it was loaded and count the window processes. Asked to show
// a box, it writes the reports that PLANTED_MODULE_REPORTS gives for this start, aborting
// where they say '!': the starts take its comma-separated lists in turn, the last for every
// later start. Without it, the module says that the display answered and then aborts, as a
// Qt that fails while setting up its window would.
#include "windowed_box.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int startsBefore = 0; // the loads counted in the file before this one

std::string reportsForThisStart()
{
    const char* given = std::getenv("PLANTED_MODULE_REPORTS");
    std::string lists = given != nullptr ? given : "a!";
    std::size_t begin = 0;
    for (int start = 0; start < startsBefore && lists.find(',', begin) != std::string::npos;
         start++) {
        begin = lists.find(',', begin) + 1;
    }
    return lists.substr(begin, lists.find(',', begin) - begin);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
qotd_show_windowed_box(const char*, const char*, unsigned, int reportFd)
{
    for (const char report : reportsForThisStart()) {
        if (report == '!') {
            std::abort();
        }
        platform::writeReport(reportFd, static_cast<platform::WindowedBoxReport>(report));
    }
}

__attribute__((constructor)) static void announce()
{
    if (std::FILE* mark = std::fopen(PLANTED_MODULE_MARK, "a+")) {
        std::rewind(mark);
        for (int c = std::fgetc(mark); c != EOF; c = std::fgetc(mark)) {
            startsBefore += c == '\n';
        }
        std::fputs("loaded\n", mark);
        std::fclose(mark);
    }
}
