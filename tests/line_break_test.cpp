// The scan for the bytes that end a run of text (LF, CR, Ctrl-Z), at every offset and length
// around the sixteen-byte steps of the vector version, among bytes that are near misses.
#include "line_break.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes that share bits with LF, CR or Ctrl-Z, or sit beside them, but end nothing.
const std::string NEAR_MISSES = "\x0B\x0C\x19\x1B\x8A\x8D\x9A\x0E\x09 a\xFF";

std::string filler(std::size_t length)
{
    std::string bytes;
    for (std::size_t k = 0; k < length; k++) {
        bytes += NEAR_MISSES[k % NEAR_MISSES.size()];
    }
    return bytes;
}

std::size_t found(const std::string& bytes, std::size_t length)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    return static_cast<std::size_t>(platform::findLineBreak(begin, begin + length) - begin);
}

TEST(FindLineBreak, FindsTheFirstAtEveryOffset)
{
    for (const char stop : {'\n', '\r', '\x1A'}) {
        for (std::size_t at = 0; at < 50; at++) {
            std::string bytes = filler(64);
            bytes[at] = stop;
            bytes[at + 5] = '\n'; // a later one is not the first
            EXPECT_EQ(found(bytes, bytes.size()), at) << int(stop) << " at " << at;
        }
    }
}

TEST(FindLineBreak, WithoutOneItStopsAtTheEndAndLooksNoFurther)
{
    for (std::size_t length = 0; length < 50; length++) {
        std::string bytes = filler(length) + "\n\r\x1A" + filler(16);
        EXPECT_EQ(found(bytes, length), length) << length;
    }
}

} // namespace
