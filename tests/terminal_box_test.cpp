// The built qotd with its box on a terminal (a pseudo-terminal): centred by display columns in
// a UTF-8 locale, and byte for byte as laid out everywhere else.
#include "qotd_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What qotd wrote, as text, and how it ended.
struct Shown {
    std::string text;
    int status = 0; // as waitpid gives it
};

// Runs qotd in `folder` with `env`, on a pseudo-terminal or, with `terminal` unset, into
// pipes (what it wrote to standard output, then to standard error).
Shown run(const TempFolder& folder, std::vector<std::string> env, bool terminal)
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
    const pid_t child = forkpty(&terminalFd, nullptr, nullptr, nullptr);
    if (child == 0) {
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

// What qotd in `folder`, its clock pinned and LANG set to `locale`, shows on a terminal or
// into a pipe; it must end with 0.
std::string shown(const TempFolder& folder, const std::string& locale, bool terminal)
{
    std::vector<std::string> env = pinnedEnvironment(SOME_NOON);
    env.push_back("LANG=" + locale);
    const Shown shown = run(folder, env, terminal);
    EXPECT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0);
    return shown.text;
}

std::string spaces(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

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
             "Excellence, then, is not an act, but a habit.\n\n" + spaces(15) +
             "after Aristotle\n"},
        {"Greek, two bytes a letter", "1\nKnow thyself.\nΣωκράτης ὁ Ἀθηναῖος\n",
         spaces(3) + "Know thyself.\n\nΣωκράτης ὁ Ἀθηναῖος\n"},
        {"CJK, two columns a character", "1\n千里之行，始於足下。\nLaozi\n",
         "千里之行，始於足下。\n\n" + spaces(7) + "Laozi\n"},
        {"combining marks, no column", "1\nCafe\xCC\x81 au lait, s'il vous plai\xCC\x82t\nMarcel\n",
         "Cafe\xCC\x81 au lait, s'il vous plai\xCC\x82t\n\n" + spaces(11) + "Marcel\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("quotes.lst", c.file);
        EXPECT_EQ(shown(folder, "C.UTF-8", true), "Quote of the Day!\n" + c.shown);
    }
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
