// The rules by which the quote file's tools read a line as a person would: each at both sides
// of its boundary, in characters and columns of several scripts.
#include "line_rules.h"

#include <gtest/gtest.h>

namespace {

using quotefile::reflowed;

TEST(LineRules, CountCharactersColumnsAndWordsAsAReaderDoes)
{
    const struct {
        std::string text;
        int characters, columns, words;
    } rows[] = {
        {"Aristotle of Stagira", 20, 20, 3},
        {"\xE1\xBC\x88\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x84\xCE\xAD\xCE\xBB\xCE\xB7\xCF"
         "\x82", // Ἀριστοτέλης: 11 characters in 23 bytes
         11, 11, 1},
        {"\xE5\xAD\x94\xE5\xAD\x90", 2, 4, 1}, // 孔子: two wide characters
        {"Caf\xE9 au lait", 12, 12, 3},        // Windows-1252: a byte a character
        {"  two\t words ", 13, 13, 2},
        {"", 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(quotefile::charactersIn(row.text), row.characters);
        EXPECT_EQ(quotefile::columnsOf(row.text), row.columns);
        EXPECT_EQ(quotefile::wordsIn(row.text), row.words);
    }
}

TEST(LineRules, TellANameFromASaying)
{
    const std::string forty(40, 'a');
    const struct {
        std::string text;
        bool name, saying;
    } rows[] = {
        {"Marcus Aurelius", true, false},
        {"Ben Jonson, Jr.", false, false},        // ends as a sentence: either
        {"One Two Three Four Five", true, false}, // NAME_MOST_WORDS
        {"One Two Three Four Five Six", false, false},
        {forty, true, false}, // NAME_MOST_CHARACTERS
        {forty + "a", false, false},
        // In characters, not bytes: 25 characters of Greek are 50 bytes.
        {"\xE1\xBC\x88\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x84\xCE\xAD\xCE\xBB\xCE\xB7\xCF"
         "\x82 \xE1\xBD\x81 "
         "\xCE\xA3\xCF\x84\xCE\xB1\xCE\xB3\xCE\xB5\xCE\xB9\xCF\x81\xCE\xAF\xCF\x84"
         "\xCE\xB7\xCF\x82",
         true, false},
        {"Know thyself.", false, false},  // a short sentence could be either
        {"We are what we.", false, true}, // SENTENCE_LEAST_WORDS
        {"We are what.", false, false},
        {"Wer rastet,", false, true}, // a clause goes on
        {"\xE4\xB8\x80\xE5\xAF\xB8\xE5\x85\x89\xE9\x98\xB4\xE3\x80\x82", false,
         true}, // 一寸光阴。: one word of a script without spaces
        {std::string(80, 'x'), false, false}, // SAYING_LEAST_CHARACTERS
        {std::string(81, 'x'), false, true},
        {"\"Quoted and done.\"", false, false},
        {"Said in a sentence of words.\xE2\x80\x9D", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(quotefile::looksLikeName(row.text), row.name);
        EXPECT_EQ(quotefile::looksLikeSaying(row.text), row.saying);
    }
}

TEST(LineRules, TellTheHalvesOfASplitQuotation)
{
    const struct {
        const char* first;
        const char* second;
        bool oneSentence;
    } rows[] = {
        {"Wer rastet,", "der rostet.", true},                       // a clause goes on
        {"Wer rastet,", "Der rostet.", true},                       // whatever follows it
        {"The only thing I know", "is that I know nothing.", true}, // a small letter goes on
        {"The only thing I know", "Is that I know nothing.", false},
        {"Know thyself.", "is carved at Delphi.", false}, // a sentence ended
        {"Er sagte:", "\"Nein.\"", true},
        {"\xE5\x8D\x83\xE9\x87\x8C\xE4\xB9\x8B\xE8\xA1\x8C\xEF\xBC\x8C",
         "\xE5\xA7\x8B\xE4\xBA\x8E\xE8\xB6\xB3\xE4\xB8\x8B\xE3\x80\x82", true}, // 千里之行，
        {"\xD0\xA2\xD0\xB8\xD1\x88\xD0\xB5 \xD0\xB5\xD0\xB4\xD0\xB5\xD1\x88\xD1\x8C",
         "\xD0\xB4\xD0\xB0\xD0\xBB\xD1\x8C\xD1\x88\xD0\xB5 \xD0\xB1\xD1\x83\xD0\xB4\xD0\xB5"
         "\xD1\x88\xD1\x8C.",
         true}, // Тише едешь / дальше будешь.
    };
    for (const auto& row : rows) {
        EXPECT_EQ(quotefile::continuesTheSentence(row.first, row.second), row.oneSentence)
            << row.first << " / " << row.second;
    }
    EXPECT_TRUE(quotefile::isANumberAlone(" 44 "));
    EXPECT_FALSE(quotefile::isANumberAlone("44 BC"));
    EXPECT_FALSE(quotefile::isANumberAlone("-3"));
    EXPECT_FALSE(quotefile::isANumberAlone(""));
}

TEST(LineRules, TellADrawingFromText)
{
    EXPECT_LT(quotefile::lettersIn("~~~~ (@) ~~~~"), quotefile::TEXT_LEAST_LETTERS);
    EXPECT_LT(quotefile::lettersIn("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 ab"), // ╔═╗ ab
              quotefile::TEXT_LEAST_LETTERS);
    // Three of five is the least that is text; digits are text.
    EXPECT_GE(quotefile::lettersIn("ab1--"), quotefile::TEXT_LEAST_LETTERS);
    EXPECT_LT(quotefile::lettersIn("ab---"), quotefile::TEXT_LEAST_LETTERS);
    EXPECT_GE(quotefile::lettersIn("Larry Wall in <199707300650.XAA05515@wall.org>"),
              quotefile::TEXT_LEAST_LETTERS);
}

TEST(LineRules, StartAnItemWithAMarkANumberOrASpeaker)
{
    for (const char* item :
         {"- Who is there?", "-- Nobody.", "\xE2\x80\x94 Nobody.", "* one", "2. two", "b) three",
          "Q: Why?", "A:\tBecause.", "Mrs Smith: Yes.", "<nick> hello", "\xE2\x80\xA2 bullet"}) {
        EXPECT_TRUE(quotefile::startsAnItem(item)) << item;
    }
    for (const char* text : {"-dash", "2001 was a year.", "The rule is: none.", "<a b> c",
                             "Vorz\xC3\xBCge haben: Die Freiheit der Rede", // words, no name
                             "Bright blue his jacket is,", ""}) {
        EXPECT_FALSE(quotefile::startsAnItem(text)) << text;
    }
}

// A line of `columns` characters: words of four letters, and a last word to fill it.
std::string lineOf(int columns, const std::string& start = "")
{
    std::string line = start;
    while (static_cast<int>(line.size()) + 5 <= columns) {
        line += line.empty() ? "word" : " word";
    }
    if (static_cast<int>(line.size()) < columns) {
        line += std::string(static_cast<std::size_t>(columns) - line.size(), 'x');
    }
    return line;
}

TEST(LineRules, ReflowProseAndKeepTheBreaksTheAuthorMeant)
{
    using Lines = std::vector<std::string>;
    const std::string prose = "The only difference in the game of love over the last few years";
    const struct {
        const char* name;
        Lines paragraph;
        Lines set;
    } rows[] = {
        {"prose filled to a column",
         {prose, "is that they've changed trumps from clubs to diamonds."},
         {prose + " is that they've changed trumps from clubs to diamonds."}},
        {"an indented first line",
         {"\t" + prose, "is that they've changed trumps."},
         {prose + " is that they've changed trumps."}},
        // FILLED_LEAST_COLUMNS: a paragraph whose widest line is 56 columns is filled; one of
        // 55 keeps its lines.
        {"56 columns", {lineOf(56), "next"}, {lineOf(56) + " next"}},
        {"55 columns", {lineOf(55), "next"}, {lineOf(55), "next"}},
        // FILL_SLACK: broken where the next word would have passed the widest line less 8.
        {"the next word passing the fill column",
         {lineOf(60), lineOf(48), lineOf(20)},
         {lineOf(60) + " " + lineOf(48) + " " + lineOf(20)}},
        {"the next word within it",
         {lineOf(60), lineOf(47), lineOf(20)},
         {lineOf(60) + " " + lineOf(47), lineOf(20)}},
        // FILLED_MOST_COLUMNS: no editor filled a line of 91 columns.
        {"90 columns", {lineOf(90), "next"}, {lineOf(90) + " next"}},
        {"91 columns", {lineOf(91), "next"}, {lineOf(91), "next"}},
        {"verse",
         {"Old Tom Bombadil is a merry fellow, and a merry fellow is he,",
          "Bright blue his jacket is, and his boots are yellow as the sun."},
         {"Old Tom Bombadil is a merry fellow, and a merry fellow is he,",
          "Bright blue his jacket is, and his boots are yellow as the sun."}},
        {"prose whose lines begin with capitals", // German capitalises its nouns
         {"Was ist der Erde Gl\xC3\xBC"
          "ck? - Ein Schatten! Was ist der Erde Ruhm? - Ein",
          "Traum!"},
         {"Was ist der Erde Gl\xC3\xBC"
          "ck? - Ein Schatten! Was ist der Erde Ruhm? - Ein Traum!"}},
        {"dialogue, with a line that goes on under its text",
         {"- Ale przecie\xC5\xBC dzisiaj rano widzia\xC5\x82"
          "am, \xC5\xBC"
          "e wylali pod blokiem",
          "  asfalt, tam nie ma \xC5\xBCwiru!", "- No tak."},
         {"- Ale przecie\xC5\xBC dzisiaj rano widzia\xC5\x82"
          "am, \xC5\xBC"
          "e wylali pod blokiem asfalt, tam nie ma \xC5\xBCwiru!",
          "- No tak."}},
        {"a speaker's line that goes on under its text",
         {"Q:\tHow many bureaucrats does it take to screw in a light bulb?",
          "A:\tTwo.  One to assure everyone that everything possible is being",
          "\tdone while the other screws the bulb into the water faucet."},
         {"Q: How many bureaucrats does it take to screw in a light bulb?",
          "A: Two.  One to assure everyone that everything possible is being done while the "
          "other screws the bulb into the water faucet."}},
        {"an answer in quotation marks",
         {"Ein Porschefahrer sieht im R\xC3\xBC"
          "ckspiegel ein Mofa, das ihn anscheinend",
          "\xC3\xBC"
          "berholen will, und br\xC3\xBCllt den Fahrer an: \"Wohl'ne Meise im Tank?\"",
          "\"Nee\", br\xC3\xBCllt der zur\xC3\xBC"
          "ck, \"die Jacke in der T\xC3\xBCr!\""},
         {"Ein Porschefahrer sieht im R\xC3\xBC"
          "ckspiegel ein Mofa, das ihn anscheinend \xC3\xBC"
          "berholen will, und br\xC3\xBCllt den Fahrer an: \"Wohl'ne Meise im Tank?\"",
          "\"Nee\", br\xC3\xBCllt der zur\xC3\xBC"
          "ck, \"die Jacke in der T\xC3\xBCr!\""}},
        {"two poems side by side",
         {"Here is a verse about rabbits  The cow is of the bovine ilk;",
          "That doesn't mention their habits.   One end is moo, the other, milk."},
         {"Here is a verse about rabbits  The cow is of the bovine ilk;",
          "That doesn't mention their habits.   One end is moo, the other, milk."}},
        {"a hanging paragraph",
         {"Ekonomista - nie \xC5\x82"
          "apie s\xC5\x82oni: uwa\xC5\xBC"
          "a, \xC5\xBC"
          "e s\xC5\x82o\xC5\x84 "
          "z\xC5\x82"
          "apie si\xC4\x99 sam, o ile tylko",
          "        dobrze si\xC4\x99 mu zap\xC5\x82"
          "aci."},
         {"Ekonomista - nie \xC5\x82"
          "apie s\xC5\x82oni: uwa\xC5\xBC"
          "a, \xC5\xBC"
          "e s\xC5\x82o\xC5\x84 "
          "z\xC5\x82"
          "apie si\xC4\x99 sam, o ile tylko dobrze si\xC4\x99 mu zap\xC5\x82"
          "aci."}},
        {"a note set in after a sentence",
         {"Jak oni musz\xC4\x85 si\xC4\x99 m\xC4\x99"
          "czy\xC4\x87 w tym basenie! Jaka ta woda "
          "mokra!",
          "\t\tpodczas zawod\xC3\xB3w p\xC5\x82ywackich w Seulu '88"},
         {"Jak oni musz\xC4\x85 si\xC4\x99 m\xC4\x99"
          "czy\xC4\x87 w tym basenie! Jaka ta woda "
          "mokra!",
          "podczas zawod\xC3\xB3w p\xC5\x82ywackich w Seulu '88"}},
        {"lines indented apart",
         {lineOf(60), "    " + lineOf(60), lineOf(60)},
         {lineOf(60), lineOf(60), lineOf(60)}},
        {"a drawing",
         {std::string(60, '~'), "(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)"},
         {std::string(60, '~'), "(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)(@)"}},
        {"Chinese, which runs on without a space",
         {"\xE5\x86\xBB\xE4\xBA\x91\xE9\xBB\xAF\xE6\xB7\xA1\xE5\xA4\xA9\xE6\xB0\x94\xEF\xBC\x8C"
          "\xE6\x89\x81\xE8\x88\x9F\xE4\xB8\x80\xE5\x8F\xB6\xEF\xBC\x8C\xE4\xB9\x98\xE5\x85\xB4"
          "\xE7\xA6\xBB\xE6\xB1\x9F\xE6\xB8\x9A\xE3\x80\x82\xE6\xB8\xA1\xE4\xB8\x87\xE5\xA3\x91"
          "\xE5\x8D\x83\xE5\xB2\xA9\xEF\xBC\x8C\xE8\xB6\x8A\xE6\xBA\xAA\xE6\xB7\xB1\xE5\xA4\x84",
          "\xE6\x80\x92\xE6\xB6\x9B\xE6\xB8\x90\xE6\x81\xAF\xE3\x80\x82"},
         {"\xE5\x86\xBB\xE4\xBA\x91\xE9\xBB\xAF\xE6\xB7\xA1\xE5\xA4\xA9\xE6\xB0\x94\xEF\xBC\x8C"
          "\xE6\x89\x81\xE8\x88\x9F\xE4\xB8\x80\xE5\x8F\xB6\xEF\xBC\x8C\xE4\xB9\x98\xE5\x85\xB4"
          "\xE7\xA6\xBB\xE6\xB1\x9F\xE6\xB8\x9A\xE3\x80\x82\xE6\xB8\xA1\xE4\xB8\x87\xE5\xA3\x91"
          "\xE5\x8D\x83\xE5\xB2\xA9\xEF\xBC\x8C\xE8\xB6\x8A\xE6\xBA\xAA\xE6\xB7\xB1\xE5\xA4\x84"
          "\xE6\x80\x92\xE6\xB6\x9B\xE6\xB8\x90\xE6\x81\xAF\xE3\x80\x82"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reflowed(row.paragraph), row.set);
    }
}

} // namespace
