// The scan for the bytes that end or change a line (LF, CR, Ctrl-Z): every position in a
// block, among bytes that are near misses.
#include "line_break.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes that share bits with LF, CR or Ctrl-Z, or sit beside them, but end nothing.
const std::string NEAR_MISSES("\x0B\x0C\x19\x1B\x8A\x8D\x9A\x0E\x09 a\xFF\x00\x2A\x3D\x9D", 16);

unsigned mask(const std::string& block)
{
    EXPECT_EQ(block.size(), platform::LINE_BREAK_BLOCK);
    return platform::lineBreakMask(reinterpret_cast<const unsigned char*>(block.data()));
}

TEST(LineBreakMask, MarksEachLineFeedCarriageReturnAndCtrlZ)
{
    ASSERT_EQ(NEAR_MISSES.size(), platform::LINE_BREAK_BLOCK);
    EXPECT_EQ(mask(NEAR_MISSES), 0U);
    for (const char stop : {'\n', '\r', '\x1A'}) {
        for (std::size_t at = 0; at < platform::LINE_BREAK_BLOCK; at++) {
            std::string block = NEAR_MISSES;
            block[at] = stop;
            EXPECT_EQ(mask(block), 1U << at) << int(stop) << " at " << at;
        }
    }
    EXPECT_EQ(mask(std::string("\n\r\x1A") + NEAR_MISSES.substr(3, 12) + "\n"), 0x8007U);
}

} // namespace
