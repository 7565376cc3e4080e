// Sanitizer settings built into every program of the sanitizer build, so that they hold for
// programs that tests start with an environment of their own.

// faketime is preloaded ahead of the sanitizer runtime, which is harmless here.
extern "C" const char* __asan_default_options()
{
    return "verify_asan_link_order=0:halt_on_error=1:detect_leaks=1";
}

// Allocations that the system's own libraries keep until the process ends: D-Bus, which
// Qt's platform integration connects to, keeps its message buffers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// The suppressions are expected: listing them would spoil the output that tests compare.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
