// Display decoding (UTF-8 kept, other bytes read as Windows-1252, controls replaced) and the
// drawn form of a text (padding and the final line feed dropped).
#include "display_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A macro and not a constant, so that the compiler joins it to the literals beside it, as in
// REPLACED "[2J" REPLACED.
#define REPLACED "\xEF\xBF\xBD" // U+FFFD in UTF-8

// One row of the tables below. `input` is measured with strlen, so a row cannot hold a zero byte.
struct Decoding {
    const char* name;
    const char* input;
    const char* shown;

    // GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it
    // the report would show the struct's raw bytes, which are only pointers.
    friend void PrintTo(const Decoding& param, std::ostream* os) { *os << param.name; }
};

class DisplayText : public testing::TestWithParam<Decoding> {};

// The whole of `text` as it is shown.
std::string shown(const char* text)
{
    // The size is asked for from the byte count alone, before anything is decoded, so it has to
    // allow for the worst growth and the closing zero.
    std::string out(platform::displayTextSize(std::strlen(text)), '\0');
    platform::displayText(text, out.data(), out.size());
    // Going through c_str() cuts the result at the closing zero; `out` itself would keep the
    // unused zeros behind it and compare unequal.
    return out.c_str();
}

TEST_P(DisplayText, Decodes)
{
    EXPECT_EQ(shown(GetParam().input), GetParam().shown);
}

// `room` counts the closing zero. "é€" needs 2 + 3 + 1 = 6, so with 5 the euro sign is left out
// whole, not split, and with 2 not even é fits. Room 1 holds just the zero.
TEST(DisplayText, StopsBeforeACharacterThatDoesNotFit)
{
    // "é€" is 2 + 3 bytes; a lone 0xE9 becomes the 2-byte é.
    const struct {
        const char* input;
        std::size_t room;
        const char* shown;
    } cases[] = {
        {"\xC3\xA9\xE2\x82\xAC", 6, "\xC3\xA9\xE2\x82\xAC"},
        {"\xC3\xA9\xE2\x82\xAC", 5, "\xC3\xA9"},
        {"\xC3\xA9\xE2\x82\xAC", 2, ""},
        {"\xE9z", 3, "\xC3\xA9"},
        {"abc", 1, ""},
    };
    for (const auto& c : cases) {
        // Must stay larger than the largest `room` above (6), since out[c.room] is read below.
        char out[8];
        // The fill makes a write past the room show: the byte just behind it must still be 'X'.
        std::memset(out, 'X', sizeof out);
        platform::displayText(c.input, out, c.room);
        EXPECT_STREQ(out, c.shown) << "room " << c.room;
        EXPECT_EQ(out[c.room], 'X') << "written past the room";
    }
}

TEST(DisplayText, AnyTextFitsInItsSize)
{
    // Each of these bytes becomes three: the euro sign, U+FFFD twice and U+201A.
    const std::string worst = "\x80\x81\x1B\x82";
    // Four bytes must give twelve. Were displayTextSize too small, displayText would stop early
    // and the result would be shorter.
    EXPECT_EQ(shown(worst.c_str()).size(), 3 * worst.size());
}

// Names each case after its row. GoogleTest needs these names unique within a suite and made of
// letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<Decoding>& info)
{
    return info.param.name;
}

// The last two rows are edges: U+D7FF, just below the surrogates, and U+10FFFF. Their next
// neighbours up are in the ill-formed rows, Surrogate and AboveLastCodePoint.
INSTANTIATE_TEST_SUITE_P(
    WellFormedUtf8, DisplayText,
    testing::Values(Decoding{"Ascii", "Hello, world!", "Hello, world!"},
                    Decoding{"LineFeedAndTab", "a\tb\nc\n", "a\tb\nc\n"},
                    Decoding{"TwoBytes", "Caf\xC3\xA9", "Caf\xC3\xA9"},
                    Decoding{"ThreeBytes", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
                    Decoding{"FourBytes", "\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"},
                    Decoding{"LastBeforeSurrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
                    Decoding{"HighestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"}),
    caseName);

// None of these bytes forms a UTF-8 sequence with what follows it. From 0xA0 up a byte equals its
// code point, so 0xFF gives U+00FF; 0x80 to 0x9F do not, and five of them have no character.
INSTANTIATE_TEST_SUITE_P(
    Windows1252, DisplayText,
    testing::Values(Decoding{"Latin1", "Caf\xE9", "Caf\xC3\xA9"},
                    Decoding{"Euro", "\x80", "\xE2\x82\xAC"},
                    Decoding{"CurlyQuotes", "\x93Hi\x94", "\xE2\x80\x9CHi\xE2\x80\x9D"},
                    Decoding{"Dashes", "\x96\x97", "\xE2\x80\x93\xE2\x80\x94"},
                    Decoding{"LastTwo", "\x9E\x9F", "\xC5\xBE\xC5\xB8"},
                    Decoding{"Unassigned", "\x81\x8D\x8F\x90\x9D",
                             REPLACED REPLACED REPLACED REPLACED REPLACED},
                    Decoding{"NoBreakSpaceAndYDiaeresis", "\xA0\xFF", "\xC2\xA0\xC3\xBF"}),
    caseName);

// A byte that does not start a well-formed sequence is read alone as Windows-1252, and
// decoding goes on with the next byte.
INSTANTIATE_TEST_SUITE_P(
    IllFormedUtf8, DisplayText,
    testing::Values(Decoding{"OverlongSlash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
                    Decoding{"OverlongThreeBytes", "\xE0\x80\x80",
                             "\xC3\xA0\xE2\x82\xAC\xE2\x82\xAC"},
                    Decoding{"Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
                    Decoding{"AboveLastCodePoint", "\xF4\x90\x80\x80",
                             "\xC3\xB4" REPLACED "\xE2\x82\xAC\xE2\x82\xAC"},
                    Decoding{"TruncatedAtEnd", "\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
                    Decoding{"LoneContinuation", "a\xA9z", "a\xC2\xA9z"}),
    caseName);

// A lone 0x9B is a printable Windows-1252 quote mark, but C2 9B is well-formed UTF-8 for the
// control U+009B and is replaced. The literal is split before "1m" because a hex escape would take
// the 1 as a further digit.
INSTANTIATE_TEST_SUITE_P(Controls, DisplayText,
                         testing::Values(Decoding{"Escape", "\x1B[2J\x1B]0;x\x07",
                                                  REPLACED "[2J" REPLACED "]0;x" REPLACED},
                                         Decoding{"CarriageReturn", "a\rb", "a" REPLACED "b"},
                                         Decoding{"Delete", "\x7F", REPLACED},
                                         Decoding{"C1InWindows1252Range", "\x9B", "\xE2\x80\xBA"},
                                         Decoding{"C1AsUtf8",
                                                  "\xC2\x9B"
                                                  "1m\xC2\x85",
                                                  REPLACED "1m" REPLACED}),
                         caseName);

// Spaces go from both ends of each line, but a line left empty stays. Just one final line feed is
// dropped: "Author\n\n" keeps its first.
TEST(DrawnText, PaddingAndTheFinalLineFeedAreNotDrawn)
{
    const struct {
        const char* text;
        const char* drawn;
    } cases[] = {
        {"Brevity is the soul of wit.\n\n    William Shakespeare\n",
         "Brevity is the soul of wit.\n\nWilliam Shakespeare"},
        {"      Short\n\nSomeone Longer   \n", "Short\n\nSomeone Longer"},
        {"Two#lines\n\nQuotee", "Two#lines\n\nQuotee"}, // no final line feed to drop
        {"   Broken\nquotation\n\n   Author\n\n", "Broken\nquotation\n\nAuthor\n"},
        {"\tTabbed\t\n", "\tTabbed\t"}, // only spaces pad
        {"    \n\nAuthor\n", "\n\nAuthor"},
        {"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::drawnText(c.text), c.drawn) << c.text;
    }
}

} // namespace

TEST(WithAuthorSetApart, ADashGoesBeforeAnAuthorWithoutOneOfItsOwn)
{
    const std::string dash = "\u2014\u00a0";
    const struct {
        const char* author;
        bool dashed; // already starts with a dash
    } cases[] = {
        {"Aristotle", false},      {"- Someone", true},       {"--Someone", true},
        {"~ Someone", true},       {"\u2010 Someone", true},  {"\u2015 Someone", true},
        {"\u200f Someone", false}, {"\u2016 Someone", false}, // just outside the dashes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::withAuthorSetApart(std::string("Saying\n\n") + c.author),
                  "Saying\n\n" + (c.dashed ? "" : dash) + c.author)
            << c.author;
    }
    // An empty line inside the saying is kept; one before an author that is not there goes.
    EXPECT_EQ(platform::withAuthorSetApart("A\n\nB\n\n"), "A\n\nB");
    EXPECT_EQ(platform::withAuthorSetApart("No empty line\nat all"), "No empty line\nat all");
}
