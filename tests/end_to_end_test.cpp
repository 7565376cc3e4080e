// The built qotd run in a fresh folder with its clock pinned: exit codes and the exact bytes
// of what it writes, with no display, so that the terminal box shows.
#include "qotd_runner.h"
#include "quote_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

// Starts the real program as child processes and compares exit code, standard output and standard
// error with whole expected strings. The usual path is a TempFolder, a quotes.lst written into it,
// a run, then the comparison. A quotation belongs on standard output with exit code 0, an error
// box on standard error with 1. Parameter tables feed the error, encoding and output-fault suites;
// single tests cover the pick, the memory limit, the folder's contents and simultaneous runs. No
// test changes anything another one reads, so their order is free.
const std::string THREE_ENTRIES = quoteFile(3, 3);

TEST(EndToEnd, ShowsTheEntryThatTheClockPicks)
{
    TempFolder folder;
    folder.write("quotes.lst", THREE_ENTRIES);
    for (std::time_t when = SOME_NOON; when < SOME_NOON + 12; when++) {
        const ProcessResult run = runQotd(folder, when);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, quoteBox(entryText(pickAt(when, 3)))) << pinnedClock(when);
        EXPECT_EQ(run.err, "");
    }
}

TEST(EndToEnd, SameSecondAndWholeSeedPeriodsApartShowTheSame)
{
    TempFolder folder;
    folder.write("quotes.lst", THREE_ENTRIES);
    const std::string first = runQotd(folder, SOME_NOON).out;
    EXPECT_EQ(runQotd(folder, SOME_NOON).out, first);
    // Holds only if the time is cut to 16 bits before it seeds the generator. With the full time
    // as seed, 65536 more would add 20077 (modulo 32768) to the value drawn, which moves a pick
    // out of three to another entry.
    EXPECT_EQ(runQotd(folder, SOME_NOON + 65536).out, first);
    EXPECT_EQ(runQotd(folder, SOME_NOON + 7 * 65536).out, first);
}

TEST(EndToEnd, ArgumentsAreIgnored)
{
    TempFolder folder;
    folder.write("quotes.lst", THREE_ENTRIES);
    // The folder holds no other.lst, so a program that took the argument for its file would end in
    // an error box instead of the quotation.
    const ProcessResult run = runQotd(folder, SOME_NOON, {"--help", "-v", "other.lst"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, quoteBox(entryText(pickAt(SOME_NOON, 3))));
}

struct ErrorCase {
    const char* name;
    const char* file; // nullptr: no quotes.lst at all
    const char* box;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // the struct's raw bytes.
    friend void PrintTo(const ErrorCase& param, std::ostream* os) { *os << param.name; }
};

class EndToEndError : public testing::TestWithParam<ErrorCase> {};

TEST_P(EndToEndError, WritesOneErrorBoxToStandardError)
{
    TempFolder folder;
    // An empty string still creates the file, which keeps EmptyFile apart from NoFile.
    if (GetParam().file != nullptr) {
        folder.write("quotes.lst", GetParam().file);
    }
    const ProcessResult run = runQotd(folder, SOME_NOON);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("Error!\n") + GetParam().box + "\n");
}

// The cases follow the order in which a run can fail: open, count, saying, quotee. 70000 less
// 65536 is 4464, so a count cut to 16 bits would look valid; it has to be refused before that.
INSTANTIATE_TEST_SUITE_P(
    Boxes, EndToEndError,
    testing::Values(ErrorCase{"NoFile", nullptr, "Could not open quotes.lst!"},
                    ErrorCase{"EmptyFile", "", "IO Error reading number of quotes!"},
                    ErrorCase{"OnlyTheCount", "1\n", "IO Error reading quote!"},
                    ErrorCase{"NoQuotee", "1\nsaying\n", "IO Error reading quotee!"},
                    ErrorCase{"ZeroCount", "0\nsaying\nquotee\n", "Invalid number of quotes!"},
                    ErrorCase{"WrappingCount", "70000\nsaying\nquotee\n",
                              "Invalid number of quotes!"}),
    [](const auto& info) { return info.param.name; });

std::string repeated(const std::string& text, int times)
{
    // std::string's own repeating constructor takes a single char, while the decoded signs are
    // three bytes each.
    std::string all;
    for (int k = 0; k < times; k++) {
        all += text;
    }
    return all;
}

struct Shown {
    const char* name;
    // Strings rather than pointers, because some cases are built by concatenation and a pointer
    // into such a temporary would dangle.
    std::string file;
    std::string out;

    friend void PrintTo(const Shown& param, std::ostream* os) { *os << param.name; }
};

class EndToEndText : public testing::TestWithParam<Shown> {};

TEST_P(EndToEndText, ShowsTheTextAsUtf8)
{
    TempFolder folder;
    folder.write("quotes.lst", GetParam().file);
    const ProcessResult run = runQotd(folder, SOME_NOON);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, GetParam().out);
}

// Indents come from the bytes in the file, not from those shown. The escape-sequence saying has 14
// bytes and Anon 4, so the indent is (14 - 4) / 2 = 5; the 20 bytes written after replacement
// would have given 8. In the longest cases 253 characters and a line feed fill the 254 that one
// read takes.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EndToEndText,
    testing::Values(
        Shown{"Utf8", "1\nCaf\xC3\xA9\nAnon\n", "Quote of the Day!\nCaf\xC3\xA9\n\nAnon\n"},
        Shown{"Windows1252", "1\r\nCaf\xE9\r\nAnon\r\n",
              "Quote of the Day!\nCaf\xC3\xA9\n\nAnon\n"},
        Shown{"EscapeSequencesAreDefused", "1\n\x1B]0;owned\x07\x1B[2J\nAnon\n",
              "Quote of the Day!\n\xEF\xBF\xBD]0;owned\xEF\xBF\xBD\xEF\xBF\xBD[2J\n\n     Anon\n"},
        Shown{"LongestTextIsWhole",
              "1\n" + std::string(253, 's') + "\n" + std::string(253, 'q') + "\n",
              "Quote of the Day!\n" + std::string(253, 's') + "\n\n" + std::string(253, 'q') +
                  "\n"},
        // Windows-1252's euro and trade mark signs each decode to three bytes of UTF-8: the
        // longest text, decoded, is three times its length.
        Shown{"LongestTextDecodedIsWhole",
              "1\n" + std::string(253, '\x80') + "\n" + std::string(253, '\x99') + "\n",
              "Quote of the Day!\n" + repeated("\xE2\x82\xAC", 253) + "\n\n" +
                  repeated("\xE2\x84\xA2", 253) + "\n"},
        Shown{"MissingFinalLineFeedIsAdded", "1\nSaying\nQuotee",
              "Quote of the Day!\nSaying\n\nQuotee\n"},
        // A lone CR is an ordinary character, and white space before the count, as C's
        // atoi has it.
        Shown{"CountAfterACarriageReturn", "\r1\nSaying\nQuotee\n",
              "Quote of the Day!\nSaying\n\nQuotee\n"}),
    [](const auto& info) { return info.param.name; });

TEST(EndToEnd, UnderATightMemoryLimitTheFileIsNotOpenedAndNothingCrashes)
{
    if (SANITIZED) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
    }
    // From the limit at which the dynamic loader cannot even load the C library up to one
    // that leaves room for everything: each start fails to load, shows "Could not open
    // quotes.lst!" when there is no memory for the stream, or shows the quotation. (The clock
    // is not pinned: the library that pins it fails first. One entry is picked at any time.)
    TempFolder folder;
    folder.write("quotes.lst", "1\nSaying\nQuotee\n");
    // Counts the runs that reached the out-of-memory branch; without the check after the loop, a
    // range of limits that missed it would pass unnoticed.
    int refused = 0;
    for (int limit = 1024; limit <= 4096; limit += 32) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limit));
        // The path after the command string becomes the shell's $0. The limit set by ulimit, in
        // KiB, survives exec, and since exec replaces the shell, the exit code and signal seen
        // here are those of the program itself.
        const ProcessResult run = runProcess(
            {"bash", "-c", "ulimit -v " + std::to_string(limit) + "; exec \"$0\"", QOTD_PATH},
            {folder.path().string(), {"PATH=/usr/bin:/bin"}});
        EXPECT_EQ(run.signal, 0);
        if (run.exitCode == 127) { // the loader's own failure
            EXPECT_EQ(run.out, "");
        } else if (run.exitCode == 1) {
            EXPECT_EQ(run.err, "Error!\nCould not open quotes.lst!\n");
            refused++;
        } else {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.out, "Quote of the Day!\nSaying\n\nQuotee\n");
        }
    }
    EXPECT_GT(refused, 0) << "no limit left the stream without memory";
    EXPECT_EQ(folder.snapshot().size(), 1U) << "only quotes.lst, no core file";
}

TEST(EndToEnd, LeavesTheFolderAsItWas)
{
    // One run that succeeds and two that fail, at the count and at the saying.
    for (const char* file :
         {"3\nSaying 1\nQuotee 1\nSaying 2\nQuotee 2\nSaying 3\nQuotee 3\n", "", "1\n"}) {
        TempFolder folder;
        folder.write("quotes.lst", file);
        const auto before = folder.snapshot();
        runQotd(folder, SOME_NOON);
        EXPECT_EQ(folder.snapshot(), before);
    }
    // A missing quotes.lst must not be created by the attempt to open it.
    TempFolder empty;
    runQotd(empty, SOME_NOON);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

// --- A terminal that cannot take the box -------------------------------------------------

struct OutputFault {
    const char* name;
    // False leaves quotes.lst out, which sends the program to its error box.
    bool withFile;
    Sink out;
    Sink err;
    int exitCode; // 1 whenever the box could not be written

    friend void PrintTo(const OutputFault& param, std::ostream* os) { *os << param.name; }
};

class EndToEndOutputFault : public testing::TestWithParam<OutputFault> {};

TEST_P(EndToEndOutputFault, EndsWithoutACrash)
{
    TempFolder folder;
    if (GetParam().withFile) {
        folder.write("quotes.lst", THREE_ENTRIES);
    }
    // The clock can run freely here, since the expected exit code is the same whichever entry is
    // picked.
    ProcessOptions options{folder.path().string(), {"PATH=/usr/bin:/bin"}};
    options.out = GetParam().out;
    options.err = GetParam().err;
    const ProcessResult run = runProcess({QOTD_PATH}, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
}

// A quotation needs nothing from standard error, so a fault there leaves the exit code at 0. The
// two error rows would give 1 even with a working sink; what they add is the check that no signal
// ended the run.
INSTANTIATE_TEST_SUITE_P(
    Sinks, EndToEndOutputFault,
    testing::Values(OutputFault{"QuoteToClosedStdout", true, Sink::Closed, Sink::Capture, 1},
                    OutputFault{"QuoteToFullStdout", true, Sink::Full, Sink::Capture, 1},
                    OutputFault{"QuoteWithClosedStderr", true, Sink::Capture, Sink::Closed, 0},
                    OutputFault{"QuoteWithFullStderr", true, Sink::Capture, Sink::Full, 0},
                    OutputFault{"ErrorToClosedStderr", false, Sink::Capture, Sink::Closed, 1},
                    OutputFault{"ErrorToFullStderr", false, Sink::Capture, Sink::Full, 1}),
    [](const auto& info) { return info.param.name; });

// --- Many at once --------------------------------------------------------------------------

TEST(EndToEnd, TwoHundredStartsAtOnceAllShowTheirBox)
{
    TempFolder folder;
    folder.write("quotes.lst", THREE_ENTRIES);
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (int k = 0; k < 200; k++) {
        runs.push_back(std::make_unique<ChildProcess>(qotdWith(), pinnedIn(folder)));
    }
    // Results are collected only after the last start: calling finish in the first loop would run
    // the programs one after another. The folder is declared before the runs and so is destroyed
    // after them.
    for (auto& run : runs) {
        const ProcessResult result = run->finish();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, quoteBox(entryText(pickAt(SOME_NOON, 3))));
        EXPECT_EQ(result.err, "");
    }
}

} // namespace
