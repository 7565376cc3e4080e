// The scan for the bytes that end or change a line (LF, CR, Ctrl-Z): every position in a
// window, among bytes that are near misses; the quick check for control bytes; the copy.
#include "line_break.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Bytes that share bits with LF, CR or Ctrl-Z, or sit beside them, but end nothing.
const std::string NEAR_MISS_BLOCK("\x0B\x0C\x19\x1B\x8A\x8D\x9A\x0E\x09 a\xFF\x00\x2A\x3D\x9D", 16);
const std::string NEAR_MISSES =
    NEAR_MISS_BLOCK + NEAR_MISS_BLOCK + NEAR_MISS_BLOCK + NEAR_MISS_BLOCK;

std::uint64_t mask(const std::string& window)
{
    EXPECT_EQ(window.size(), platform::LINE_BREAK_WINDOW);
    return platform::lineBreakMask(reinterpret_cast<const unsigned char*>(window.data()));
}

TEST(LineBreakMask, MarksEachLineFeedCarriageReturnAndCtrlZ)
{
    ASSERT_EQ(NEAR_MISSES.size(), platform::LINE_BREAK_WINDOW);
    EXPECT_EQ(mask(NEAR_MISSES), 0U);
    for (const char stop : {'\n', '\r', '\x1A'}) {
        for (std::size_t at = 0; at < platform::LINE_BREAK_WINDOW; at++) {
            std::string window = NEAR_MISSES;
            window[at] = stop;
            EXPECT_EQ(mask(window), std::uint64_t{1} << at) << int(stop) << " at " << at;
        }
    }
}

TEST(LineBreakMask, MarksSeveralAtOnce)
{
    // Marks at both ends of the window and on each side of every sixteen-byte seam.
    std::string window = NEAR_MISSES;
    for (const std::size_t at : {0, 1, 15, 16, 31, 32, 47, 48, 62, 63}) {
        window[at] = "\n\r\x1A"[at % 3];
    }
    EXPECT_EQ(mask(window), 0xC001'8001'8001'8003U);
}

// Bytes above Ctrl-Z, some sharing its low bits, some just past it, some not ASCII.
const std::string PLAIN_BLOCK("\x1B\x2A\x3A\x8A\x8D\x9A\x9D\xFF aZ~\x7F\x80\xC2\xA0", 16);
const std::string PLAIN = PLAIN_BLOCK + PLAIN_BLOCK + PLAIN_BLOCK + PLAIN_BLOCK;

bool hasControlByte(const std::string& window)
{
    EXPECT_EQ(window.size(), platform::LINE_BREAK_WINDOW);
    return platform::hasControlByte(reinterpret_cast<const unsigned char*>(window.data()));
}

TEST(HasControlByte, PassesAWindowWithNoByteUpToCtrlZ)
{
    ASSERT_EQ(PLAIN.size(), platform::LINE_BREAK_WINDOW);
    EXPECT_FALSE(hasControlByte(PLAIN));
}

TEST(HasControlByte, FindsAnyByteUpToCtrlZAnywhere)
{
    for (int control = 0; control <= platform::CTRL_Z; control++) {
        for (std::size_t at = 0; at < platform::LINE_BREAK_WINDOW; at++) {
            std::string window = PLAIN;
            window[at] = static_cast<char>(control);
            EXPECT_TRUE(hasControlByte(window)) << control << " at " << at;
        }
    }
}

TEST(CopyWindow, CopiesTheWholeWindow)
{
    std::string window = NEAR_MISSES;
    window[0] = '\n';
    window[63] = '\x1A';
    std::string copy(platform::LINE_BREAK_WINDOW + 1, '?');
    platform::copyWindow(copy.data(), reinterpret_cast<const unsigned char*>(window.data()));
    EXPECT_EQ(copy, window + "?");
}

} // namespace
