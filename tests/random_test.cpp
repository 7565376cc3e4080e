// The generator's values, written out from the C standard's example.
#include "platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> draw(int count)
{
    std::vector<int> values;
    for (int k = 0; k < count; k++) {
        values.push_back(platform::rand());
    }
    return values;
}

TEST(Random, SeedOneGivesTheStandardSequence)
{
    platform::srand(1);
    EXPECT_EQ(draw(10),
              (std::vector<int>{16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}));
}

TEST(Random, ReseedingRestartsTheSequence)
{
    platform::srand(1);
    draw(5);
    platform::srand(1);
    EXPECT_EQ(platform::rand(), 16838);
}

TEST(Random, EdgeSeeds)
{
    platform::srand(0); // next becomes 12345, whose upper half is 0
    EXPECT_EQ(platform::rand(), 0);
    platform::srand(65535); // 65535 * 1103515245 + 12345 wraps modulo 2^32 to 0x0CA6E1CC
    EXPECT_EQ(platform::rand(), 0x0CA6);
}

TEST(Random, StaysWithinRange)
{
    platform::srand(12345);
    for (int value : draw(100000)) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

} // namespace
