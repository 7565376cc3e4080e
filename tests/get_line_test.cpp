// getLine over an in-memory quote file: the count, the pick, its errors and the layout.
#include "expected_pick.h"
#include "memory_source.h"
#include "quote_files.h"
#include "recording_box.h"
#include "test.h"
#include "text_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls getLine directly on bytes held in memory, with the generator seeded by hand. runGetLine
// seeds, opens the stream, reads, closes, and hands back the result, the text and the recorded
// boxes as one Outcome for the tests to compare. Seeds from seedPicking steer a run to a chosen
// entry, and expectedPick gives the entry for a chosen seed. The generator's state is shared by
// the whole process, so each run has to seed it before getLine. The last test replaces the memory
// stream with a source that fails at a chosen byte.
struct Outcome {
    int result;
    std::string text; // the composed text, when getLine succeeded
    std::vector<RecordedBox> boxes;
};

// The default seed serves files that fail before the pick or have a count of 1, where the
// remainder is 0 for any value drawn.
Outcome runGetLine(const std::string& file, std::uint32_t seed = 1)
{
    RecordingBox box;
    platform::srand(seed);
    platform::Stream* fp = openMemoryStream(file.data(), file.size());
    // Left uninitialised, so it may be read as a string only when getLine returned 0; the return
    // statement below checks that first.
    char line[TEXT_SIZE];
    const int result = getLine(fp, line);
    platform::fclose(fp);
    return {result, result == 0 ? line : "", box.boxes};
}

/// A line of `length` characters with its line feed: `length` - 1 copies of `c`, then LF.
std::string lineOf(int length, char c)
{
    // Needs a length of at least 1, which gives a bare line feed. With 0, the -1 would convert to
    // a huge size and std::string would throw.
    return std::string(length - 1, c) + "\n";
}

// --- Errors: each ends with exactly one error box and 1 ---------------------------------

struct Failure {
    const char* name;
    std::string file;
    const char* box;

    friend void PrintTo(const Failure& param, std::ostream* os) { *os << param.name; }
};

class GetLineFailure : public testing::TestWithParam<Failure> {};

TEST_P(GetLineFailure, ShowsOneErrorBox)
{
    const Outcome outcome = runGetLine(GetParam().file);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.boxes,
              (std::vector<RecordedBox>{{GetParam().box, "Error!", platform::MB_ICONHAND}}));
}

// The first three tell which read failed, in file order; BAD_COUNT means that the count line was
// read but its number lies outside 1 to 32767.
const char* const NO_COUNT = "IO Error reading number of quotes!";
const char* const NO_QUOTE = "IO Error reading quote!";
const char* const NO_QUOTEE = "IO Error reading quotee!";
const char* const BAD_COUNT = "Invalid number of quotes!";

// Ctrl-Z (0x1A) ends the file even when more bytes follow, and a lone byte-order mark counts as an
// empty file. The literal is split after \x1A because a hex escape would otherwise take in the
// digit 1 that follows.
INSTANTIATE_TEST_SUITE_P(Reads, GetLineFailure,
                         testing::Values(Failure{"EmptyFile", "", NO_COUNT},
                                         Failure{"CtrlZFirst",
                                                 "\x1A"
                                                 "1\nsaying\nquotee\n",
                                                 NO_COUNT},
                                         Failure{"ByteOrderMarkOnly", "\xEF\xBB\xBF", NO_COUNT},
                                         Failure{"OnlyTheCount", "1\n", NO_QUOTE},
                                         Failure{"SayingWithoutQuotee", "1\nsaying\n", NO_QUOTEE},
                                         Failure{"CtrlZBeforeQuotee",
                                                 "1\nsaying\n\x1A"
                                                 "quotee\n",
                                                 NO_QUOTEE}),
                         [](const auto& info) { return info.param.name; });

// Cut to 16 bits, 40000 would become -25536 and 70000 would become 4464; both must be refused as
// they stand. A line without digits, even an empty one, counts as 0 and is thus a bad count, not a
// failed read.
INSTANTIATE_TEST_SUITE_P(
    Counts, GetLineFailure,
    testing::Values(Failure{"Zero", "0\nsaying\nquotee\n", BAD_COUNT},
                    Failure{"Negative", "-1\nsaying\nquotee\n", BAD_COUNT},
                    Failure{"NoDigits", "three\nsaying\nquotee\n", BAD_COUNT},
                    Failure{"EmptyLine", "\nsaying\nquotee\n", BAD_COUNT},
                    Failure{"JustAbove16Bits", "32768\nsaying\nquotee\n", BAD_COUNT},
                    Failure{"WrapsTo16BitNegative", "40000\nsaying\nquotee\n", BAD_COUNT},
                    Failure{"WrapsTo16BitPositive", "70000\nsaying\nquotee\n", BAD_COUNT},
                    Failure{"Huge", "99999999999999999999\nsaying\nquotee\n", BAD_COUNT}),
    [](const auto& info) { return info.param.name; });

// --- The pick ---------------------------------------------------------------------------

const std::string FIVE_ENTRIES = quoteFile(5, 5);

TEST(GetLinePick, FollowsTheGenerator)
{
    // Seed 0 draws 0 and picks entry 1; seed 7 draws 19564, whose remainder by 5 is 4, and picks
    // entry 5.
    for (std::uint32_t seed = 0; seed < 200; seed += 7) {
        const Outcome outcome = runGetLine(FIVE_ENTRIES, seed);
        ASSERT_EQ(outcome.result, 0);
        EXPECT_TRUE(outcome.boxes.empty());
        EXPECT_EQ(outcome.text, entryText(expectedPick(seed, 5))) << "seed " << seed;
    }
}

TEST(GetLinePick, EveryEntryCanBePicked)
{
    for (int entry = 1; entry <= 5; entry++) {
        EXPECT_EQ(runGetLine(FIVE_ENTRIES, seedPicking(entry, 5)).text, entryText(entry));
    }
}

TEST(GetLinePick, CountOfOneAlwaysShowsTheFirstEntry)
{
    for (std::uint32_t seed : {0u, 1u, 2u, 12345u, 65535u}) {
        // The file holds a second entry that its count does not admit, and it must never show.
        EXPECT_EQ(runGetLine(quoteFile(1, 2), seed).text, entryText(1));
    }
}

TEST(GetLinePick, CountLineIsReadAsADecimalPrefix)
{
    const std::string entries = "Saying 1\nQuotee 1\nSaying 2\nQuotee 2\nSaying 3\nQuotee 3\n";
    for (const char* count : {"3 quotations\n", "  +3\n", "\t3\r\n",
                              "\xEF\xBB\xBF"
                              "3\n"}) {
        // The seed picks entry 3, which a count misread as 1 or 2 could not reach.
        EXPECT_EQ(runGetLine(count + entries, seedPicking(3, 3)).text, entryText(3)) << count;
    }
}

TEST(GetLinePick, FileShorterThanItsCountFailsOnlyBeyondItsEntries)
{
    const std::string file = "3\nSaying 1\nQuotee 1\nSaying 2\nQuotee 2\nSaying 3\n";
    EXPECT_EQ(runGetLine(file, seedPicking(1, 3)).text, entryText(1));
    EXPECT_EQ(runGetLine(file, seedPicking(2, 3)).text, entryText(2));
    // Entry 3 has its saying but no quotee, so the error is about the quotee. at() throws if no
    // box was recorded, which fails the test instead of reading past the vector.
    EXPECT_EQ(runGetLine(file, seedPicking(3, 3)).boxes.at(0).text, NO_QUOTEE);
}

TEST(GetLinePick, CtrlZEndsTheEntries)
{
    const std::string file = "3\nSaying 1\nQuotee 1\nSaying 2\nQuotee 2\n\x1ASaying 3\nQuotee 3\n";
    EXPECT_EQ(runGetLine(file, seedPicking(2, 3)).text, entryText(2));
    const Outcome third = runGetLine(file, seedPicking(3, 3));
    EXPECT_EQ(third.result, 1);
    EXPECT_EQ(third.boxes.at(0).text, NO_QUOTE);
}

TEST(GetLinePick, LargestCountPicksAcrossTheWholeRange)
{
    const std::string file = quoteFile(32767, 2);
    EXPECT_EQ(runGetLine(file, seedPicking(2, 32767)).text, entryText(2));
    // The first line missing after two complete entries is a saying, hence NO_QUOTE however far
    // beyond them the pick lies.
    const Outcome far = runGetLine(file, seedPicking(20000, 32767));
    EXPECT_EQ(far.result, 1);
    EXPECT_EQ(far.boxes.at(0).text, NO_QUOTE);
}

TEST(GetLinePick, CrLfFileShowsWhatTheLfFileShows)
{
    std::string crlf;
    for (char c : FIVE_ENTRIES) {
        // The std::string in the second arm makes the whole expression a std::string, so both arms
        // can be appended.
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    }
    for (int entry = 1; entry <= 5; entry++) {
        EXPECT_EQ(runGetLine(crlf, seedPicking(entry, 5)).text, entryText(entry));
    }
}

TEST(GetLinePick, LongSayingSpillsIntoTheNextLine)
{
    // A 260-character saying: its first 254 characters are the saying, its last 6 the
    // quotee, and the file's quotee line becomes the next entry's saying.
    const std::string saying(254, 's');
    const std::string file = "2\n" + saying + "tail!!\nQuotee 1\nSaying 2\nQuotee 2\n";
    // The saying fills its read and brings no line feed, so the newline added between the parts
    // merely ends it and no blank line appears. The quotee has 7 characters with its line feed:
    // (254 - 7) / 2 rounds down to 123 spaces.
    EXPECT_EQ(runGetLine(file, seedPicking(1, 2)).text, saying + "\n" + spaces(123) + "tail!!\n");
    EXPECT_EQ(runGetLine(file, seedPicking(2, 2)).text, "Quotee 1\n\nSaying 2\n");
}

// --- The layout ---------------------------------------------------------------------------

struct Layout {
    const char* name;
    std::string saying; // the entry's two lines as they stand in the file
    std::string quotee;
    std::string text;

    friend void PrintTo(const Layout& param, std::ostream* os) { *os << param.name; }
};

class GetLineLayout : public testing::TestWithParam<Layout> {};

// The shorter line is indented by half the difference in length, rounded down; a line feed counts
// towards the length where the file has one.
TEST_P(GetLineLayout, CentresTheShorterLine)
{
    const Outcome outcome = runGetLine("1\n" + GetParam().saying + GetParam().quotee);
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.text, GetParam().text);
}

// With 25 and 12 characters the indent is 13 / 2 = 6. The quotee without a line feed counts 27
// against 6, so 21 / 2 = 10. A difference of one gives no indent, and an empty saying still counts
// its line feed: (5 - 1) / 2 = 2.
INSTANTIATE_TEST_SUITE_P(
    Indents, GetLineLayout,
    testing::Values(Layout{"QuoteeIndented", lineOf(25, 's'), lineOf(12, 'q'),
                           lineOf(25, 's') + "\n" + spaces(6) + lineOf(12, 'q')},
                    Layout{"SayingIndented", lineOf(6, 's'), lineOf(28, 'q'),
                           spaces(11) + lineOf(6, 's') + "\n" + lineOf(28, 'q')},
                    Layout{"QuoteeWithoutLineFeed", lineOf(6, 's'), std::string(27, 'q'),
                           spaces(10) + lineOf(6, 's') + "\n" + std::string(27, 'q')},
                    Layout{"EqualLengths", lineOf(10, 's'), lineOf(10, 'q'),
                           lineOf(10, 's') + "\n" + lineOf(10, 'q')},
                    Layout{"DifferByOne", lineOf(10, 's'), lineOf(11, 'q'),
                           lineOf(10, 's') + "\n" + lineOf(11, 'q')},
                    Layout{"DifferByThree", lineOf(10, 's'), lineOf(13, 'q'),
                           spaces(1) + lineOf(10, 's') + "\n" + lineOf(13, 'q')},
                    Layout{"EmptySaying", "\n", "Anon\n", spaces(2) + "\n\nAnon\n"},
                    Layout{"LongestComposition", lineOf(254, 's'), lineOf(254, 'q'),
                           lineOf(254, 's') + "\n" + lineOf(254, 'q')},
                    Layout{"BytesPassUnchanged", "Caf\xE9 \x1B[1m\t\r!\n", "\xC3\xA9\n",
                           "Caf\xE9 \x1B[1m\t\r!\n\n" + spaces(5) + "\xC3\xA9\n"}),
    [](const auto& info) { return info.param.name; });

// Each # turns into a line feed after the indent is worked out. The first saying counts 42
// characters with its # and line feed, against 15: 27 / 2 = 13. In OnlyHashes, 3 + 1 + 2 line
// feeds make the six expected.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, GetLineLayout,
    testing::Values(
        // Measured before the break: only the first part carries an indent.
        Layout{"HashInSaying", "Sixteen chars ab#and twenty-four more cha\n", lineOf(15, 'q'),
               "Sixteen chars ab\nand twenty-four more cha\n\n" + spaces(13) + lineOf(15, 'q')},
        Layout{"HashAtEndOfSaying", "Hello#\n", "World!\n", "Hello\n\n\nWorld!\n"},
        Layout{"HashInQuotee", "Short\n", "Someone#Somewhere\n",
               spaces(6) + "Short\n\nSomeone\nSomewhere\n"},
        Layout{"OnlyHashes", "##\n", "#\n", "\n\n\n\n\n\n"}),
    [](const auto& info) { return info.param.name; });

// --- Read errors at every point -----------------------------------------------------------

// Hands out one byte per read and fails its `failing`-th read (counted from 1), so that the
// failure lands on byte `failing` - 1 of the file.
class FailingSource : public platform::ByteSource {
  public:
    FailingSource(std::string bytes, int failing) : bytes_(std::move(bytes)), failing_(failing) {}

    long read(unsigned char* buffer, std::size_t) override
    {
        // The count runs on after the failure, so exactly one read fails, and no byte is lost:
        // offset_ has not moved, and a further read would hand out the byte that was withheld.
        if (++reads_ == failing_) {
            return -1;
        }
        if (offset_ == bytes_.size()) {
            return 0;
        }
        buffer[0] = static_cast<unsigned char>(bytes_[offset_++]);
        return 1;
    }

  private:
    std::string bytes_;
    int failing_;
    int reads_ = 0;
    std::size_t offset_ = 0;
};

TEST(GetLineReadError, BoxNamesTheLineThatCouldNotBeRead)
{
    // The count line is longer than the three bytes read ahead for a byte-order mark, so
    // that every failure falls within the line being read.
    const std::string file = "3 entries\n"
                             "Saying 1\nQuotee 1\n"
                             "Saying 2\nQuotee 2\n"
                             "Saying 3\nQuotee 3\n";
    // An entry in the middle leaves lines both before and after the chosen one, so the loop meets
    // failures that matter and failures that are never reached.
    const int pick = 2;
    const std::uint32_t seed = seedPicking(pick, 3);
    int lineOfByte = 0;
    for (std::size_t failing = 1; failing <= file.size(); failing++) {
        SCOPED_TRACE("read " + std::to_string(failing) + " fails");
        RecordingBox box;
        platform::srand(seed);
        platform::Stream* fp =
            platform::openStream(std::make_unique<FailingSource>(file, static_cast<int>(failing)));
        char line[TEXT_SIZE];
        const int result = getLine(fp, line);
        platform::fclose(fp);

        // Line 0 is the count, then each entry's saying and quotee; reading stops after
        // the chosen entry, so failures beyond it are never met.
        if (lineOfByte > 2 * pick) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(line, entryText(pick));
            EXPECT_TRUE(box.boxes.empty());
        } else {
            const char* expected = lineOfByte == 0       ? NO_COUNT
                                   : lineOfByte % 2 == 1 ? NO_QUOTE
                                                         : NO_QUOTEE;
            EXPECT_EQ(result, 1);
            EXPECT_EQ(box.boxes,
                      (std::vector<RecordedBox>{{expected, "Error!", platform::MB_ICONHAND}}));
        }
        // Moves on only after the checks, because a line feed belongs to the line it ends: read 10
        // fails on the count's line feed and is still a count error, while read 11 falls on the
        // first saying.
        if (file[failing - 1] == '\n') {
            lineOfByte++;
        }
    }
}

} // namespace
