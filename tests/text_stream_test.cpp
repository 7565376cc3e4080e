// Text-mode line reads: line ends, Ctrl-Z, the 254-character limit, the byte-order mark,
// read errors, and the file-backed stream.
#include "memory_source.h"
#include "temp_folder.h"
#include "test.h"
#include "text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* END = nullptr; // a read that fails

// Every read a LINE_SIZE buffer gets from `stream` until the first failed one.
std::vector<std::string> readAll(platform::Stream* stream)
{
    std::vector<std::string> lines;
    char line[LINE_SIZE];
    while (platform::fgets(line, LINE_SIZE, stream) != nullptr) {
        lines.emplace_back(line);
    }
    // A failed read stays failed.
    EXPECT_EQ(platform::fgets(line, LINE_SIZE, stream), nullptr);
    return lines;
}

std::vector<std::string> readAll(const std::string& bytes)
{
    platform::Stream* stream = openMemoryStream(bytes.data(), bytes.size());
    auto lines = readAll(stream);
    platform::fclose(stream);
    return lines;
}

struct Reading {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;

    friend void PrintTo(const Reading& param, std::ostream* os) { *os << param.name; }
};

class TextMode : public testing::TestWithParam<Reading> {};

TEST_P(TextMode, Reads)
{
    EXPECT_EQ(readAll(GetParam().bytes), GetParam().lines);
}

const std::string A253(253, 'a');
const std::string A254(254, 'a');

INSTANTIATE_TEST_SUITE_P(
    Lines, TextMode,
    testing::Values(Reading{"Empty", "", {}}, Reading{"LineFeeds", "3\nab\n", {"3\n", "ab\n"}},
                    Reading{"CrLf", "3\r\nab\r\n", {"3\n", "ab\n"}},
                    Reading{"LoneCrIsKept", "a\rb\n", {"a\rb\n"}},
                    Reading{"OnlyTheCrBeforeLfIsDropped", "a\r\r\n", {"a\r\n"}},
                    Reading{"CrAtEnd", "a\r", {"a\r"}},
                    Reading{"LastLineWithoutLineFeed", "a\nb", {"a\n", "b"}},
                    Reading{"EmptyLines", "\n\n", {"\n", "\n"}},
                    Reading{"CtrlZEndsTheFile",
                            "a\n\x1A"
                            "b\n",
                            {"a\n"}},
                    Reading{"CtrlZInsideALine",
                            "ab\x1A"
                            "cd\n",
                            {"ab"}},
                    Reading{"CtrlZFirst",
                            "\x1A"
                            "3\n",
                            {}},
                    Reading{"CrBeforeCtrlZ", "a\r\x1A\n", {"a\r"}},
                    Reading{"NulInsideALine", std::string("a\0b\nc\n", 6), {"a", "c\n"}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Lengths, TextMode,
    testing::Values(Reading{"LongestWholeLine", A253 + "\n", {A253 + "\n"}},
                    Reading{"LongestWholeLineWithCrLf", A253 + "\r\n", {A253 + "\n"}},
                    Reading{"SplitLeavesBareLineFeed", A254 + "\n", {A254, "\n"}},
                    Reading{"SplitOf260", A254 + "bcdefg\nq\n", {A254, "bcdefg\n", "q\n"}},
                    Reading{"TwoSplits", A254 + A254 + "z", {A254, A254, "z"}},
                    // Found past the first window of a line that ends further on.
                    Reading{"CtrlZInsideALongLine",
                            std::string(70, 'a') + "\x1A" + std::string(130, 'b') + "\n" +
                                std::string(60, 'c') + "\n",
                            {std::string(70, 'a')}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ByteOrderMark, TextMode,
    testing::Values(Reading{"Skipped",
                            "\xEF\xBB\xBF"
                            "3\n",
                            {"3\n"}},
                    Reading{"Alone", "\xEF\xBB\xBF", {}},
                    Reading{"OnlyAtTheStart", "a\xEF\xBB\xBF\n", {"a\xEF\xBB\xBF\n"}},
                    Reading{"OnlyOnce", "\xEF\xBB\xBF\xEF\xBB\xBF\n", {"\xEF\xBB\xBF\n"}},
                    Reading{"PartialIsKept", "\xEF\xBBx\n", {"\xEF\xBBx\n"}}),
    [](const auto& info) { return info.param.name; });

std::vector<std::string> readScripted(std::string bytes, std::size_t chunk, bool failAtEnd)
{
    platform::Stream* stream = platform::openStream(
        std::make_unique<MemorySource>(bytes.data(), bytes.size(), chunk, failAtEnd));
    auto lines = readAll(stream);
    platform::fclose(stream);
    return lines;
}

TEST(TextModeSource, ShortReadsGiveTheSameLines)
{
    const std::string bytes = "\xEF\xBB\xBF"
                              "2\r\nab\r\ncd\r\n";
    EXPECT_EQ(readScripted(bytes, 1, false), (std::vector<std::string>{"2\n", "ab\n", "cd\n"}));
}

// Lines of every length from 0 to 300, so that line ends fall on every byte of the
// reader's sixteen-byte steps and across their seams, and the longest are split: LF and CR LF
// ends by turns, a lone CR inside every third line and a tab inside every fifth. Read whole
// and in reads of several sizes, some shorter than a line, so that reads also end inside
// lines and inside CR LF.
TEST(TextModeSource, LinesOfEveryLengthAcrossReadsOfEverySize)
{
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t length = 0; length <= 300; length++) {
        std::string text(length, static_cast<char>('a' + length % 26));
        if (length % 3 == 2) {
            text[length / 3] = '\r'; // never last, where it would meet the LF
        }
        if (length % 5 == 4) {
            text[length / 2] = '\t'; // a control byte that ends nothing
        }
        bytes += text + (length % 2 == 0 ? "\n" : "\r\n");
        // A line longer than a read holds comes in pieces.
        const std::string line = text + "\n";
        for (std::size_t at = 0; at < line.size(); at += LINE_SIZE - 1) {
            expected.push_back(line.substr(at, LINE_SIZE - 1));
        }
    }
    // Short lines, then a last line without a line feed: its read is shorter than those
    // before it, which leave their line feeds behind it in the stream's buffer.
    for (int line = 0; line < 40; line++) {
        bytes += "x\n";
        expected.emplace_back("x\n");
    }
    bytes += "tail";
    expected.emplace_back("tail");
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{7}, std::size_t{63}, std::size_t{64}, std::size_t{65},
          std::size_t{200}, std::size_t{1000}, bytes.size()}) {
        EXPECT_EQ(readScripted(bytes, chunk, false), expected) << "reads of " << chunk;
    }
}

TEST(TextModeStream, LongLinesEndingAtEveryOffset)
{
    // The first line sets where the steps of sixteen bytes after it lie; the second ends at
    // every offset of them, many steps on, with LF or CR LF.
    for (std::size_t lead = 0; lead < 64; lead++) {
        for (std::size_t length = 128; length < LINE_SIZE - 1; length++) {
            const std::string first(lead, 'p');
            std::string second(length, static_cast<char>('a' + length % 26));
            second[length / 2] = static_cast<char>('A' + lead % 26);
            const char* end = length % 2 == 0 ? "\n" : "\r\n";
            EXPECT_EQ(readAll(first + "\n" + second + end + "q\n"),
                      (std::vector<std::string>{first + "\n", second + "\n", "q\n"}))
                << lead << " then " << length;
        }
    }
}

TEST(TextModeSource, CrEndingAReadIsNotJoinedToBytesLeftByAnEarlierRead)
{
    // The first read leaves a LF in the stream's buffer just past where the second, shorter
    // read ends, in the file's last byte: a CR, which stays a CR.
    EXPECT_EQ(readScripted("xxxxxxx\nabcdef\r", 8, false),
              (std::vector<std::string>{"xxxxxxx\n", "abcdef\r"}));
}

TEST(TextModeSource, ALineEndLeftInTheBufferByALongerReadIsNeverTaken)
{
    // The second read brings fewer bytes than the first: the buffer still holds the first
    // read's LF past them, which is no part of the file there.
    EXPECT_EQ(readScripted("aaaaaaa\nbbb", 8, false),
              (std::vector<std::string>{"aaaaaaa\n", "bbb"}));
    EXPECT_EQ(readScripted("aaaaaaa\nbbb\r", 8, false),
              (std::vector<std::string>{"aaaaaaa\n", "bbb\r"}));
}

TEST(TextModeSource, ReadErrorFailsTheLineItInterrupts)
{
    EXPECT_EQ(readScripted("1\nab", 3, true), std::vector<std::string>{"1\n"});
}

TEST(TextModeSource, ReadErrorAtOnceFailsTheFirstRead)
{
    EXPECT_EQ(readScripted("", 1, true), std::vector<std::string>{});
}

TEST(TextModeStream, ReadLineCountsTheNulBytesItReads)
{
    const std::string bytes("a\0b\r\n\0\nlast", 11);
    platform::Stream* stream = openMemoryStream(bytes.data(), bytes.size());
    char line[LINE_SIZE];
    EXPECT_EQ(platform::readLine(line, LINE_SIZE, stream), 4); // "a", NUL, "b", LF
    EXPECT_EQ(std::string(line, 4), std::string("a\0b\n", 4));
    EXPECT_EQ(platform::readLine(line, LINE_SIZE, stream), 2);
    EXPECT_EQ(platform::readLine(line, LINE_SIZE, stream), 4);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(platform::readLine(line, LINE_SIZE, stream), -1);
    platform::fclose(stream);
}

TEST(TextModeStream, ClosingAStreamThatIsNotOpenDoesNothing)
{
    const std::string bytes = "1\n";
    platform::Stream* stream = openMemoryStream(bytes.data(), bytes.size());
    platform::fclose(stream);
    platform::fclose(stream); // closed already
    platform::fclose(nullptr);
    platform::Stream* other = openMemoryStream(bytes.data(), bytes.size());
    EXPECT_EQ(readAll(other), std::vector<std::string>{"1\n"}); // still open, still whole
    platform::fclose(other);
}

class FileStream : public testing::Test {
  protected:
    TempFolder folder_;
};

TEST_F(FileStream, ReadsTheFileInTextMode)
{
    folder_.write("quotes.lst", "2\r\nab\r\n\x1Atail\n");
    platform::Stream* stream = platform::fopen((folder_ / "quotes.lst").c_str(), "rt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), (std::vector<std::string>{"2\n", "ab\n"}));
    platform::fclose(stream);
}

TEST_F(FileStream, MissingFileDoesNotOpen)
{
    EXPECT_EQ(platform::fopen((folder_ / "quotes.lst").c_str(), "rt"), nullptr);
    EXPECT_FALSE(std::filesystem::exists((folder_ / "quotes.lst")));
}

TEST_F(FileStream, WritingModesAreRefusedAndCreateNothing)
{
    for (const char* mode : {"w", "wt", "a", "r+", "rb+", "x"}) {
        EXPECT_EQ(platform::fopen((folder_ / "quotes.lst").c_str(), mode), nullptr) << mode;
    }
    EXPECT_FALSE(std::filesystem::exists((folder_ / "quotes.lst")));
}

} // namespace
