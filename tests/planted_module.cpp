// A stand-in for the windowed box module, planted where qotd must not look for it. If it is
// ever loaded it says so on standard error.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int qotd_show_windowed_box(const char*,
                                                                             const char*, unsigned)
{
    std::fputs("planted module loaded\n", stderr);
    return 1;
}

__attribute__((constructor)) static void announce()
{
    std::fputs("planted module loaded\n", stderr);
}
