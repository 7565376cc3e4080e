// The built qotd with its box on a terminal (a pseudo-terminal): centred by display columns in
// a UTF-8 locale, and byte for byte as laid out everywhere else.
#include "qotd_runner.h"
#include "quote_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What qotd wrote, as text, and how it ended.
struct Shown {
    std::string text;
    int status = 0; // as waitpid gives it
};

// Runs qotd in `folder` with `env`, on a pseudo-terminal `columns` wide (of no size it tells
// for 0) or, with `terminal` unset, into pipes (what it wrote to standard output, then to
// standard error).
Shown run(const TempFolder& folder, std::vector<std::string> env, bool terminal, int columns = 0)
{
    if (!terminal) {
        const ProcessResult piped = runProcess(qotdWith(), {folder.path().string(), env});
        return {piped.out + piped.err, piped.signal != 0 ? piped.signal : piped.exitCode << 8};
    }
    std::vector<char*> envp;
    for (std::string& variable : env) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const std::string folderPath = folder.path().string();
    char* argv[] = {const_cast<char*>(QOTD_PATH), nullptr};
    int terminalFd = -1;
    winsize size{24, static_cast<unsigned short>(columns), 0, 0};
    const pid_t child = forkpty(&terminalFd, nullptr, nullptr, columns > 0 ? &size : nullptr);
    if (child == 0) {
        alarm(10); // a box that never ends fails the test instead of hanging it
        if (chdir(folderPath.c_str()) == 0) {
            execve(QOTD_PATH, argv, envp.data());
        }
        _exit(127);
    }
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(terminalFd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno != EINTR) {
            break; // EIO: the program has ended and closed the terminal
        }
        output.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    close(terminalFd);
    Shown shown;
    waitpid(child, &shown.status, 0);
    // The terminal ends each line with CR LF.
    for (const char c : output) {
        if (c != '\r') {
            shown.text += c;
        }
    }
    return shown;
}

// What qotd in `folder`, its clock pinned and LANG set to `locale` (and `more` set), shows on
// a terminal `columns` wide or into a pipe; it must end with 0.
std::string shown(const TempFolder& folder, const std::string& locale, bool terminal,
                  int columns = 0, const std::vector<std::string>& more = {})
{
    std::vector<std::string> env = pinnedEnvironment(SOME_NOON);
    env.push_back("LANG=" + locale);
    env.insert(env.end(), more.begin(), more.end());
    const Shown shown = run(folder, env, terminal, columns);
    EXPECT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0);
    return shown.text;
}

// What sets an author apart: an em dash and a no-break space.
const std::string DASH = "\u2014\u00a0";

TEST(TerminalBox, OnAUtf8TerminalEachLineIsCentredByItsColumns)
{
    const struct {
        const char* name;
        std::string file;
        std::string shown;
    } cases[] = {
        {"# lines",
         "1\nWe are what we repeatedly do.#Excellence, then, is not an act, but a habit.\n"
         "after Aristotle\n",
         spaces(8) + "We are what we repeatedly do.\n" +
             "Excellence, then, is not an act, but a habit.\n\n" + spaces(14) + DASH +
             "after Aristotle\n"},
        {"Greek, two bytes a letter", "1\nKnow thyself.\nΣωκράτης ὁ Ἀθηναῖος\n",
         spaces(4) + "Know thyself.\n\n" + DASH + "Σωκράτης ὁ Ἀθηναῖος\n"},
        {"CJK, two columns a character", "1\n千里之行，始於足下。\nLaozi\n",
         "千里之行，始於足下。\n\n" + spaces(6) + DASH + "Laozi\n"},
        {"combining marks, no column", "1\nCafe\xCC\x81 au lait, s'il vous plai\xCC\x82t\nMarcel\n",
         "Cafe\xCC\x81 au lait, s'il vous plai\xCC\x82t\n\n" + spaces(10) + DASH + "Marcel\n"},
        // The author is set apart by a dash, never a second one; a missing author leaves no
        // empty line; an empty line in the saying stays one.
        {"no author", "1\nWell begun is half done.\n\n", "Well begun is half done.\n"},
        {"a blank author", "1\nWell begun is half done.\n \t \n", "Well begun is half done.\n"},
        {"the author's own dashes", "1\nA\n-- Mark Twain\n", spaces(6) + "A\n\n-- Mark Twain\n"},
        {"the author's own en dash", "1\nB\n\u2013 Ada Lovelace\n",
         spaces(6) + "B\n\n\u2013 Ada Lovelace\n"},
        {"the author's own tilde", "1\nC\n~ Someone\n", spaces(4) + "C\n\n~ Someone\n"},
        {"two paragraphs", "1\nBuy low.##Sell high.\nAnon\n",
         " Buy low.\n\nSell high.\n\n  " + DASH + "Anon\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("quotes.lst", c.file);
        EXPECT_EQ(shown(folder, "C.UTF-8", true), "Quote of the Day!\n" + c.shown);
    }
}

// The columns `line` takes on a terminal, where each of its characters takes one.
std::size_t columnsOf(const std::string& line)
{
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The lines of `text`, without the caption's.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    lines.erase(lines.begin());
    return lines;
}

TEST(TerminalBox, ALineWiderThanTheTerminalOrAReadingLineIsWrappedIntoBalancedCentredLines)
{
    const std::string saying118 =
        "The reasonable man adapts himself to the world; the unreasonable one persists in trying "
        "to adapt the world to himself.";
    // 135 characters: three lines of at most 66 columns, two at 68 or more.
    const std::string saying135 =
        "Go not where the path might lead; go instead where there is no path, and leave a trail "
        "for all those who will come after you to follow.";
    const struct {
        const char* name;
        std::string saying;
        int columns;                  // of the terminal, or 0 for none told
        std::vector<std::string> env; // more
        std::size_t lines;            // that the saying takes
        int widest;                   // that a line may be
    } cases[] = {
        {"252 characters, 80 columns", LONG_SAYING, 80, {}, 4, 66},
        {"118 characters, 80 columns", saying118, 80, {}, 2, 66},
        {"118 characters, 40 columns", saying118, 40, {}, 3, 40},
        {"118 characters, COLUMNS=50", saying118, 0, {"COLUMNS=50"}, 3, 50},
        {"118 characters, no width told", saying118, 0, {}, 2, 66},
        // A terminal a little wider than a reading line still sets one.
        {"135 characters, 67 columns", saying135, 67, {}, 3, 66},
        {"135 characters, 68 columns", saying135, 68, {}, 3, 66},
        {"135 characters, 69 columns", saying135, 69, {}, 3, 66},
        {"135 characters, 70 columns", saying135, 70, {}, 3, 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("quotes.lst", "1\n" + c.saying + "\nGeorge\n");
        const std::vector<std::string> lines =
            linesOf(shown(folder, "C.UTF-8", true, c.columns, c.env));
        ASSERT_EQ(lines.size(), c.lines + 2) << "the saying's lines, an empty one, the author's";
        std::string words;
        std::size_t widest = 0;
        std::size_t narrowest = 1000;
        for (std::size_t k = 0; k < c.lines; k++) {
            const std::size_t text = lines[k].find_first_not_of(' ');
            words += (k > 0 ? " " : "") + lines[k].substr(text);
            widest = std::max(widest, lines[k].size() - text);
            narrowest = std::min(narrowest, lines[k].size() - text);
            EXPECT_LE(lines[k].size(), static_cast<std::size_t>(c.widest)) << lines[k];
        }
        EXPECT_EQ(words, c.saying) << "broken only at spaces, every word kept";
        EXPECT_LE(widest - narrowest, widest / 3) << "balanced lines";
        // Each line, the author's too, centred against the widest.
        for (std::size_t k = 0; k < lines.size(); k++) {
            if (k == c.lines) {
                EXPECT_EQ(lines[k], "");
                continue;
            }
            const std::size_t text = lines[k].find_first_not_of(' ');
            EXPECT_EQ(text, (widest - columnsOf(lines[k].substr(text))) / 2) << lines[k];
        }
    }
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int k = 0; k < times; k++) {
        all += text;
    }
    return all;
}

TEST(TerminalBox, LinesBreakWhereTheWindowBreaksThemAndAWordWiderThanTheLineIsHyphenated)
{
    // Lines break at spaces, between ideographs (never before closing punctuation) and after a
    // slash or a hyphen, never inside a character as readers see it (an emoji joined by
    // zero-width joiners, one with its emoji selector, each two columns). Only a word that
    // fits no line is cut, with a hyphen between letters, starting where the line before has
    // room and filling each line. On a terminal narrower than a wide character each takes a
    // line.
    const std::string ideographs = "天下難事必作於易天下大事必作於細是以聖人終不為大故能成"
                                   "其大夫輕諾必寡信多易必多難是以聖人猶難之故終無難矣也。";
    const struct {
        const char* name;
        std::string file;
        int columns;
        std::vector<std::string> lines; // as shown, without the spaces that centre them
    } cases[] = {
        {"a long word, then a short one",
         "1\nRindfleischetikettierungs\u00fcberwachungsaufgaben\u00fcbertragungsgesetz "
         "gilt.\nBGB\n",
         40,
         {"Rindfleischetikettierungs\u00fcberwachungsau-", "fgaben\u00fcbertragungsgesetz gilt.",
          "", DASH + "BGB"}},
        {"a word wider than the line after a short one",
         "1\nDie "
         "Donaudampfschiffahrtselektrizit\u00e4tenhauptbetriebswerkbauunterbeamtengesellschaft "
         "zahlt erneut.\nAmt\n",
         80,
         {"Die Donaudampfschiffahrtselektrizit\u00e4tenhauptbetriebswerkbauunterb-",
          "eamtengesellschaft zahlt erneut.", "", DASH + "Amt"}},
        {"no word alone on the last line",
         "1\nDie Donaudampfschifffahrtsgesellschaft fuhr, so sagte man, bis Wien und "
         "weiter.\nGeorge\n",
         36,
         {"Die", "Donaudampfschifffahrtsgesellschaft", "fuhr, so sagte man, bis Wien",
          "und weiter.", "", DASH + "George"}},
        {"a URL",
         "1\nSee https://example.org/a/long/path/to-the/configuration/file today\nRFC\n",
         80,
         {"See https://example.org/a/long/path/", "to-the/configuration/file today", "",
          DASH + "RFC"}},
        {"ideographs, balanced",
         "1\n" + ideographs + "\n\u8001\u5b50\n",
         80,
         {ideographs.substr(0, 27 * 3), ideographs.substr(27 * 3), "", DASH + "\u8001\u5b50"}},
        {"emoji joined by zero-width joiners",
         "1\n" + repeated("\U0001F469\u200D\U0001F4BB", 22) + "\nDev\n",
         80,
         {repeated("\U0001F469\u200D\U0001F4BB", 22), "", DASH + "Dev"}},
        {"emoji with their selector",
         "1\n" + repeated("\u2764\uFE0F", 40) + "\nLove\n",
         80,
         {repeated("\u2764\uFE0F", 20), repeated("\u2764\uFE0F", 20), "", DASH + "Love"}},
        {"wide characters on one column",
         "1\n\u5343\u91cc\u4e4b\u884c\nLao\n",
         1,
         {"\u5343", "\u91cc", "\u4e4b", "\u884c", "", "\u2014", "\u00a0", "L", "a", "o"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("quotes.lst", c.file);
        std::vector<std::string> lines = linesOf(shown(folder, "C.UTF-8", true, c.columns));
        for (std::string& line : lines) {
            line.erase(0, line.find_first_not_of(' '));
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(TerminalBox, ATabTakesTheColumnsItTakesOnTheTerminal)
{
    // "a\tb" takes 9 columns: "a", seven to the tab stop, "b".
    TempFolder folder;
    folder.write("quotes.lst", "1\na\tb\nabc\n");
    EXPECT_EQ(shown(folder, "C.UTF-8", true),
              "Quote of the Day!\na       b\n\n" + spaces(2) + DASH + "abc\n");
}

TEST(TerminalBox, IntoAPipeOrInAnotherLocaleTheTextIsAsLaidOut)
{
    TempFolder folder;
    folder.write("quotes.lst",
                 "1\nWe are what we repeatedly do.#Excellence, then, is not an act, but a habit.\n"
                 "after Aristotle\n");
    // The author padded by half the difference of the two lines' lengths in bytes.
    const std::string laidOut = "Quote of the Day!\nWe are what we repeatedly do.\n"
                                "Excellence, then, is not an act, but a habit.\n\n" +
                                spaces(30) + "after Aristotle\n";
    EXPECT_EQ(shown(folder, "C.UTF-8", false), laidOut);
    EXPECT_EQ(shown(folder, "C", true), laidOut);
}

TEST(TerminalBox, WhenMemoryRunsOutAnywhereOneBoxIsShownAndTheProgramEndsWithZeroOrOne)
{
    if (SANITIZED) {
        GTEST_SKIP() << "the sanitizers' runtime must come first, before any preloaded library";
    }
    // With a malloc that fails after K allocations, at every K up to past a whole run: on a
    // UTF-8 terminal, where the quotation is centred, and into a pipe.
    TempFolder folder;
    folder.write("quotes.lst", "1\nKnow thyself.\nΣωκράτης ὁ Ἀθηναῖος\n");
    for (const bool terminal : {true, false}) {
        for (int after = 0; after <= 300; after++) {
            SCOPED_TRACE(std::string(terminal ? "terminal" : "pipe") + ", malloc fails after " +
                         std::to_string(after));
            const Shown shown =
                run(folder,
                    {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "LD_PRELOAD=" FAILING_MALLOC_PATH,
                     "FAIL_MALLOC_AFTER=" + std::to_string(after)},
                    terminal);
            ASSERT_TRUE(WIFEXITED(shown.status)) << "ended on signal " << WTERMSIG(shown.status);
            const int exitCode = WEXITSTATUS(shown.status);
            ASSERT_TRUE(exitCode == 0 || exitCode == 1) << shown.text;
            const char* caption = exitCode == 0 ? "Quote of the Day!\n" : "Error!\n";
            ASSERT_EQ(shown.text.rfind(caption, 0), 0U) << shown.text;
            // One box: its caption once.
            ASSERT_EQ(shown.text.find(caption, 1), std::string::npos) << shown.text;
        }
    }
}

} // namespace
