// A malloc that fails once the program has made FAIL_MALLOC_AFTER allocations, preloaded into
// a program under test to show what it does when memory runs out at each point of its run.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

namespace {

// Whether the next allocation is to fail. (getenv and strtol allocate nothing.)
bool outOfMemory()
{
    static long left = [] {
        const char* after = getenv("FAIL_MALLOC_AFTER");
        return after == nullptr ? -1 : strtol(after, nullptr, 10);
    }();
    if (left < 0) {
        return false;
    }
    if (left == 0) {
        errno = ENOMEM;
        return true;
    }
    left--;
    return false;
}

} // namespace

__attribute__((visibility("default"))) void* malloc(std::size_t size)
{
    return outOfMemory() ? nullptr : __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size)
{
    return outOfMemory() ? nullptr : __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* pointer, std::size_t size)
{
    return outOfMemory() ? nullptr : __libc_realloc(pointer, size);
}
}
