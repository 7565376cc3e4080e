// The pseudo-random generator: the C standard's portable example, so that every build on
// every platform picks the same entry for the same seed.
#include "platform.h"

#include <cstdint>

namespace platform {

namespace {
std::uint32_t next = 1; // the C standard's seed before any srand
}

void srand(unsigned seed)
{
    next = seed;
}

int rand()
{
    next = next * 1103515245u + 12345u; // wraps modulo 2^32
    return static_cast<int>((next / 65536) % 32768);
}

} // namespace platform
