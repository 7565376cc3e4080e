// A stand-in for the windowed box module. Loaded, it leaves a file in the working folder to
// say so; asked to show a box, it says that the display answered and then aborts, as a Qt
// that fails while setting up its window would.
#include "windowed_box.h"

#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int
qotd_show_windowed_box(const char*, const char*, unsigned, int reportFd)
{
    platform::reportStage(reportFd, platform::DISPLAY_ANSWERS);
    std::abort();
}

__attribute__((constructor)) static void announce()
{
    if (std::FILE* mark = std::fopen(PLANTED_MODULE_MARK, "w")) {
        std::fclose(mark);
    }
}
