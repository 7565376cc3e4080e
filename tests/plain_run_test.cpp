// The text-mode stream's inner step: a run of plain bytes copied up to the next LF, CR or
// Ctrl-Z, by the build's step and by the byte loop alike.
#include "plain_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Step = std::size_t (*)(char*, const unsigned char*, std::size_t);

// Bytes that a step must not take for LF, CR or Ctrl-Z: their neighbours, and the same
// values with the high bit set.
const std::string PLAIN = std::string("\t\v\f\x0E\x19\x1B\x1C \x8A\x8D\x9A\xFF", 12) + "plain text";

void expectRuns(Step step, const char* name)
{
    SCOPED_TRACE(name);
    for (const char stop : {'\n', '\r', '\x1A'}) {
        for (std::size_t at = 0; at < 40; at++) {
            for (const std::size_t size : {at, at + 1, std::size_t{48}}) {
                // Exactly `size` bytes, so that a read past them is an error under ASan.
                std::vector<unsigned char> bytes(size);
                for (std::size_t k = 0; k < size; k++) {
                    bytes[k] = static_cast<unsigned char>(k == at ? stop : PLAIN[k % PLAIN.size()]);
                }
                std::vector<char> copied(size + 1, '#');
                const std::size_t plain = step(copied.data(), bytes.data(), size);
                const std::size_t expected = std::min(at, size);
                ASSERT_EQ(plain, expected)
                    << "stop " << int(stop) << " at " << at << " of " << size;
                EXPECT_TRUE(std::equal(
                    bytes.begin(), bytes.begin() + plain, copied.begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
                EXPECT_EQ(copied[size], '#') << "written past the size";
            }
        }
    }
}

TEST(PlainRun, StopsAtTheFirstLineFeedCarriageReturnOrCtrlZ)
{
    expectRuns(platform::copyPlainRun, "the build's step");
    expectRuns(platform::copyPlainBytes, "the byte loop");
}

} // namespace
