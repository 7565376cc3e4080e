// The entry the program must pick, worked out here from the C standard's example
// generator rather than taken from the program's own code.
#pragma once

#include <cstdint>

/// The entry (counted from 1) that the first value after srand(seed) picks out of `count`.
inline int expectedPick(std::uint32_t seed, int count)
{
    const std::uint32_t next = seed * 1103515245u + 12345u;
    const int value = static_cast<int>((next / 65536) % 32768);
    return 1 + value % count;
}

/// A seed whose first value picks `entry` out of `count`.
inline std::uint32_t seedPicking(int entry, int count)
{
    std::uint32_t seed = 0;
    while (expectedPick(seed, count) != entry) {
        seed++;
    }
    return seed;
}
