// The built qotd on real display servers: its window under Xvfb (driven with xdotool) and
// under a headless sway (swaymsg and wtype), its fallback to the terminal box whenever the
// window cannot come up, and the module search that only ever looks beside the executable.
#include "display_servers.h"
#include "qotd_runner.h"
#include "quote_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using std::chrono::steady_clock;

const std::string QUOTES = quoteFile(2, 2);
// The environment of a run, with `extra`. Runs that start Qt leave the clock alone; the ones
// that compare output pin it, and a pinned clock must leave Qt's timers running.
std::vector<std::string> environment(std::vector<std::string> extra = {})
{
    extra.insert(extra.end(), {"PATH=/usr/bin:/bin", "TZ=UTC"});
    return extra;
}

std::vector<std::string> pinnedWith(std::vector<std::string> extra = {})
{
    const std::vector<std::string> pinned = pinnedEnvironment(SOME_NOON);
    extra.insert(extra.end(), pinned.begin(), pinned.end());
    extra.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    return extra;
}

/// A copy of qotd alone in `folder`/bin, with `module` beside it when one is given.
std::string lonelyQotd(const TempFolder& folder, const std::string& module = "")
{
    const std::filesystem::path copy = folder.path() / "bin" / "qotd";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(QOTD_PATH, copy);
    if (!module.empty()) {
        std::filesystem::copy_file(module, copy.parent_path() / "qotd_qt.so");
    }
    return copy.string();
}

class WindowedX11 : public testing::Test {
  protected:
    // Runs xdotool against the test's X server.
    ProcessResult xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, {"/", environment({"DISPLAY=" + x_.display()})});
    }

    // Waits for the window titled exactly `title` to show; returns its id.
    std::string window(const std::string& title)
    {
        const ProcessResult search =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
        EXPECT_EQ(search.exitCode, 0) << "no window titled " << title;
        return search.out.substr(0, search.out.find('\n'));
    }

    // Focuses the window titled `title` and presses `key` until `program` has ended: a key
    // pressed while the window is still being set up is lost.
    void dismiss(const ChildProcess& program, const std::string& title,
                 const std::string& key = "Return")
    {
        const std::string id = window(title);
        for (int tries = 0; tries < 50 && !program.hasEnded(); tries++) {
            xdotool({"windowfocus", "--sync", id, "key", key});
            waitFor([&] { return program.hasEnded(); }, 20);
        }
    }

    ProcessOptions onDisplay(const TempFolder& folder, std::vector<std::string> extra = {})
    {
        extra.push_back("DISPLAY=" + x_.display());
        return {folder.path().string(), environment(extra)};
    }

    XServer x_;
};

TEST_F(WindowedX11, QuoteBoxIsAWindowDismissedWithReturnSpaceOrEscape)
{
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    for (const char* key : {"Return", "space", "Escape"}) {
        SCOPED_TRACE(key);
        ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, onDisplay(folder));
        dismiss(qotd, "Quote of the Day!", key);
        const ProcessResult run = qotd.finish();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, ""); // nothing on the terminal, not even Qt's notices
    }
}

TEST_F(WindowedX11, ErrorBoxIsAWindowDismissedWithEscape)
{
    TempFolder folder; // no quotes.lst
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, onDisplay(folder));
    dismiss(qotd, "Error!", "Escape");
    const ProcessResult run = qotd.finish();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(WindowedX11, CtrlCPutsTheBoxOnTheClipboard)
{
    TempFolder folder;
    folder.write("quotes.lst", "1\n   Padded saying   \nQuotee\n");
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, onDisplay(folder));
    const std::string id = window("Quote of the Day!");
    const std::string dashes(27, '-');
    const std::string expected = dashes + "\nQuote of the Day!\n" + dashes +
                                 "\nPadded saying\n\nQuotee\n" + dashes + "\nOK\n" + dashes + "\n";
    ProcessResult clipboard;
    for (int tries = 0; tries < 50 && clipboard.out != expected; tries++) {
        xdotool({"windowfocus", "--sync", id, "key", "ctrl+c"});
        clipboard = runProcess({"xclip", "-o", "-selection", "clipboard"},
                               {"/", environment({"DISPLAY=" + x_.display()})});
    }
    EXPECT_EQ(clipboard.out, expected);
    EXPECT_FALSE(qotd.hasEnded()) << "copying does not dismiss";
    dismiss(qotd, "Quote of the Day!");
    EXPECT_EQ(qotd.finish().exitCode, 0);
}

TEST_F(WindowedX11, WindowDestroyedByAnotherClientEndsAsIfClosed)
{
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, onDisplay(folder));
    const std::string id = window("Quote of the Day!");
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // until it is fully up
    xdotool({"windowclose", id});
    EXPECT_TRUE(waitFor([&] { return qotd.hasEnded(); }, 500));
    const ProcessResult run = qotd.finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, "");
}

TEST_F(WindowedX11, DisplayGoingAwayEndsTheProgramPromptlyWithoutACoreFile)
{
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    ProcessOptions options = onDisplay(folder);
    options.timeout = std::chrono::seconds(10);
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, options);
    window("Quote of the Day!");
    x_.kill();
    const ProcessResult run = qotd.finish();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(folder.snapshot().size(), 1U) << "only quotes.lst, no core file";
}

TEST_F(WindowedX11, RunsNoOtherProgramForTheSessionBus)
{
    // With no session bus, a dbus-launch on PATH, or in the working folder through an empty
    // PATH entry, must not be run: it would leave a mark.
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    const std::string fake = "#!/bin/sh\ntouch '" + (folder / "dbus-launch-ran") + "'\n";
    std::filesystem::create_directories(folder.path() / "fake");
    for (const std::string& path : {folder / "fake/dbus-launch", folder / "dbus-launch"}) {
        folder.write(path.substr(folder.path().string().size() + 1), fake);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    ChildProcess qotd(
        std::vector<std::string>{QOTD_PATH},
        {folder.path().string(),
         {"DISPLAY=" + x_.display(), "PATH=" + (folder / "fake") + "::/usr/bin:/bin"}});
    dismiss(qotd, "Quote of the Day!");
    EXPECT_EQ(qotd.finish().exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "dbus-launch-ran"));
}

TEST_F(WindowedX11, AWaylandSocketThatHangsUpLeavesTheBoxToX11)
{
    TempFolder runtime;
    const SilentListener wayland(runtime / "wayland-hangs-up", true);
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH},
                      onDisplay(folder, {"WAYLAND_DISPLAY=" + wayland.name(),
                                         "XDG_RUNTIME_DIR=" + runtime.path().string()}));
    dismiss(qotd, "Quote of the Day!");
    const ProcessResult run = qotd.finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, "");
}

TEST_F(WindowedX11, FiftyBoxesAtOnceAreEachDismissed)
{
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    // Started a moment apart: Xvfb hangs up on some of many clients that connect in the
    // same instant, before they are set up.
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (int k = 0; k < 50; k++) {
        runs.push_back(
            std::make_unique<ChildProcess>(std::vector<std::string>{QOTD_PATH}, onDisplay(folder)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Dismiss the boxes one by one as they come up, until none is left.
    int dismissed = 0;
    for (int round = 0; round < 200 && dismissed < 50; round++) {
        const ProcessResult search =
            xdotool({"search", "--onlyvisible", "--name", "^Quote of the Day!$"});
        std::istringstream windows(search.out);
        for (std::string window; std::getline(windows, window);) {
            if (xdotool({"windowfocus", "--sync", window, "key", "Return"}).exitCode == 0) {
                dismissed++;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& run : runs) {
        const ProcessResult result = run->finish();
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out + result.err, "");
    }
    EXPECT_EQ(xdotool({"search", "--name", "^Quote of the Day!$"}).out, "");
}

TEST(WindowedFallback, EveryFailingDisplayPrintsWhatNoDisplayPrints)
{
    const XServer x;
    const RefusingXServer refusing;
    const SilentListener neverAnswers;
    TempFolder runtime;
    const SilentListener waylandHangsUp(runtime / "wayland-hangs-up", true);
    const SilentListener waylandHolds(runtime / "wayland-holds", false);
    const std::string inRuntime = "XDG_RUNTIME_DIR=" + runtime.path().string();
    TempFolder planted;
    const std::string withAbortingModule = lonelyQotd(planted, PLANTED_MODULE_PATH);

    const struct {
        const char* name;
        std::vector<std::string> display;
        std::string program;
        // From the start to the terminal box: under the time the program gives a display
        // to answer (5 s), which a prompt fallback never waits out, and with room for a
        // loaded machine to load Qt.
        std::chrono::seconds within;
    } cases[] = {
        {"no such screen", {"DISPLAY=" + x.display() + ".5"}, QOTD_PATH, std::chrono::seconds(4)},
        {"no such platform",
         {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=bogus"},
         QOTD_PATH,
         std::chrono::seconds(4)},
        {"refuses the client",
         {"DISPLAY=" + refusing.display(), "XAUTHORITY=/nonexistent"},
         QOTD_PATH,
         std::chrono::seconds(4)},
        {"never answers", {"DISPLAY=" + neverAnswers.name()}, QOTD_PATH, std::chrono::seconds(9)},
        {"Wayland hangs up",
         {"WAYLAND_DISPLAY=" + waylandHangsUp.name(), inRuntime},
         QOTD_PATH,
         std::chrono::seconds(4)},
        {"Wayland never answers",
         {"WAYLAND_DISPLAY=" + waylandHolds.name(), inRuntime},
         QOTD_PATH,
         std::chrono::seconds(5)},
        {"module aborts", {"DISPLAY=" + x.display()}, withAbortingModule, std::chrono::seconds(4)},
    };
    for (const auto& c : cases) {
        for (const bool withFile : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withFile ? ", quote box" : ", error box"));
            TempFolder folder;
            if (withFile) {
                folder.write("quotes.lst", QUOTES);
            }
            const ProcessResult plain =
                runProcess({c.program}, {folder.path().string(), pinnedWith()});
            const auto start = steady_clock::now();
            const ProcessResult run =
                runProcess({c.program}, {folder.path().string(), pinnedWith(c.display)});
            EXPECT_LT(steady_clock::now() - start, c.within);
            EXPECT_FALSE(plain.out.empty() && plain.err.empty());
            EXPECT_EQ(run.out, plain.out);
            EXPECT_EQ(run.err, plain.err);
            EXPECT_EQ(run.exitCode, plain.exitCode);
            // The planted module was loaded, and then left no core file behind.
            const bool planted = c.program == withAbortingModule;
            EXPECT_EQ(std::filesystem::exists(folder / PLANTED_MODULE_MARK), planted);
            EXPECT_EQ(folder.snapshot().size(), (withFile ? 1U : 0U) + (planted ? 1U : 0U));
        }
    }
}

TEST(WindowedFallback, OnlyTheModuleBesideTheExecutableIsLoaded)
{
    // qotd copied alone, so that no module sits beside it; a planted one in the working
    // folder and on the library path must not be loaded.
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    const std::string lonely = lonelyQotd(folder);
    std::filesystem::copy_file(PLANTED_MODULE_PATH, folder / "qotd_qt.so");
    std::filesystem::create_directories(folder.path() / "lib" / "qotd");

    const ProcessResult plain = runProcess({lonely}, {folder.path().string(), pinnedWith()});
    const XServer x;
    for (const std::string& libraryPath :
         {std::string("LD_LIBRARY_PATH=:"), std::string("LD_LIBRARY_PATH=."),
          "LD_LIBRARY_PATH=" + folder.path().string()}) {
        const ProcessResult run =
            runProcess({lonely}, {folder.path().string(),
                                  pinnedWith({"DISPLAY=" + x.display(), libraryPath})});
        EXPECT_EQ(run.out, plain.out) << libraryPath;
        EXPECT_EQ(run.err, "") << libraryPath;
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(std::filesystem::exists(folder / PLANTED_MODULE_MARK)) << libraryPath;
    }
}

class WindowedWayland : public testing::Test {
  protected:
    ProcessOptions onCompositor(const TempFolder& folder)
    {
        std::vector<std::string> env = sway_.clientEnvironment();
        env.push_back("TZ=UTC");
        return {folder.path().string(), env};
    }

    // Waits for the window titled `title` to open in the compositor.
    void expectWindow(const std::string& title)
    {
        EXPECT_TRUE(waitFor([&] { return sway_.hasWindow(title); })) << "no window " << title;
    }

    SwayCompositor sway_;
};

TEST_F(WindowedWayland, QuoteBoxIsAWindowDismissedWithReturn)
{
    // A virtual keyboard that is there before the box starts, so that the box has a
    // keyboard to take keys from; the keys are then typed on it by further wtype runs.
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    ChildProcess keyboard({"wtype", "-s", "600000"}, onCompositor(folder));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, onCompositor(folder));
    expectWindow("Quote of the Day!");
    for (int tries = 0; tries < 50 && !qotd.hasEnded(); tries++) {
        runProcess({"wtype", "-k", "Return"}, onCompositor(folder));
        waitFor([&] { return qotd.hasEnded(); }, 20);
    }
    const ProcessResult run = qotd.finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, ""); // the window was the box
}

TEST_F(WindowedWayland, ErrorBoxClosedByTheCompositorEndsAsIfDismissed)
{
    TempFolder folder; // no quotes.lst
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, onCompositor(folder));
    expectWindow("Error!");
    EXPECT_EQ(sway_.swaymsg({"[title=\"^Error!$\"] kill"}).exitCode, 0);
    const ProcessResult run = qotd.finish();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out + run.err, "");
}

} // namespace
