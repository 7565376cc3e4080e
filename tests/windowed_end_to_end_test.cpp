// The built qotd on real display servers: its window under Xvfb (found and dismissed with
// xdotool) and under a headless weston, its fallback to the terminal box when the display is
// dead, and the module search that only ever looks beside the executable.
#include "display_servers.h"
#include "qotd_runner.h"
#include "quote_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace {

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

class WindowedX11 : public testing::Test {
  protected:
    // Runs xdotool against the test's X server.
    ProcessResult xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, {"/", environment({"DISPLAY=" + x_.display()})});
    }

    // Waits for the window titled exactly `title` to show, then focuses it and presses `key`
    // until `program` has ended: a key pressed while the window is still being set up is
    // lost.
    void dismiss(const ChildProcess& program, const std::string& title,
                 const std::string& key = "Return")
    {
        const ProcessResult search =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
        ASSERT_EQ(search.exitCode, 0) << "no window titled " << title;
        const std::string window = search.out.substr(0, search.out.find('\n'));
        for (int tries = 0; tries < 50 && !program.hasEnded(); tries++) {
            xdotool({"windowfocus", "--sync", window, "key", key});
            waitFor([&] { return program.hasEnded(); }, 20);
        }
    }

    ProcessOptions onDisplay(const TempFolder& folder)
    {
        return {folder.path().string(), environment({"DISPLAY=" + x_.display()})};
    }

    XServer x_;
};

TEST_F(WindowedX11, QuoteBoxIsAWindowDismissedWithReturn)
{
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, onDisplay(folder));
    dismiss(qotd, "Quote of the Day!");
    const ProcessResult run = qotd.finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, ""); // nothing on the terminal, not even Qt's notices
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

TEST_F(WindowedX11, DisplayGoingAwayEndsTheProgramPromptly)
{
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    ProcessOptions options = onDisplay(folder);
    options.timeout = std::chrono::seconds(10);
    ChildProcess qotd(std::vector<std::string>{QOTD_PATH}, options);
    ASSERT_EQ(
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Quote of the Day!$"}).exitCode,
        0);
    x_.kill();
    const ProcessResult run = qotd.finish();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0); // no abort, so no core dump
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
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

// Runs qotd with no display and with `display` set, in the same folder at the same second.
void expectSameAsWithoutDisplay(const std::vector<std::string>& display, bool withFile)
{
    TempFolder folder;
    if (withFile) {
        folder.write("quotes.lst", QUOTES);
    }
    const ProcessResult plain = runProcess({QOTD_PATH}, {folder.path().string(), pinnedWith()});
    const ProcessResult dead =
        runProcess({QOTD_PATH}, {folder.path().string(), pinnedWith(display)});
    EXPECT_EQ(dead.exitCode, plain.exitCode);
    EXPECT_EQ(dead.out, plain.out);
    EXPECT_EQ(dead.err, plain.err);
    EXPECT_FALSE(plain.out.empty() && plain.err.empty());
}

TEST(WindowedFallback, DeadDisplaysPrintWhatNoDisplayPrints)
{
    for (bool withFile : {true, false}) {
        expectSameAsWithoutDisplay({"DISPLAY=:97"}, withFile);
        expectSameAsWithoutDisplay({"WAYLAND_DISPLAY=wayland-97"}, withFile);
        expectSameAsWithoutDisplay(
            {"DISPLAY=:97", "WAYLAND_DISPLAY=wayland-97", "XDG_RUNTIME_DIR=/nonexistent"},
            withFile);
    }
}

TEST(WindowedFallback, OnlyTheModuleBesideTheExecutableIsLoaded)
{
    // qotd copied alone, so that no module sits beside it; a planted one in the working
    // folder and on the library path must not be loaded.
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    const std::filesystem::path lonely = folder.path() / "bin" / "qotd";
    std::filesystem::create_directories(lonely.parent_path());
    std::filesystem::copy_file(QOTD_PATH, lonely);
    std::filesystem::copy_file(PLANTED_MODULE_PATH, folder / "qotd_qt.so");
    std::filesystem::create_directories(folder.path() / "lib" / "qotd");

    const ProcessResult plain =
        runProcess({lonely.string()}, {folder.path().string(), pinnedWith()});
    for (const std::string& libraryPath :
         {std::string("LD_LIBRARY_PATH=:"), std::string("LD_LIBRARY_PATH=."),
          "LD_LIBRARY_PATH=" + folder.path().string()}) {
        const ProcessResult run = runProcess(
            {lonely.string()}, {folder.path().string(), pinnedWith({"DISPLAY=:97", libraryPath})});
        EXPECT_EQ(run.out, plain.out) << libraryPath;
        EXPECT_EQ(run.err, "") << libraryPath;
        EXPECT_EQ(run.exitCode, 0);
    }
}

TEST(WindowedWayland, QuoteBoxIsAWaylandWindow)
{
    // Headless weston takes no input, so the box is found by its title in the client's
    // protocol log and then ended from outside.
    WaylandCompositor compositor;
    TempFolder folder;
    folder.write("quotes.lst", QUOTES);
    ChildProcess qotd({QOTD_PATH}, {folder.path().string(),
                                    environment({"WAYLAND_DISPLAY=" + compositor.socket(),
                                                 "XDG_RUNTIME_DIR=" + compositor.runtimeFolder(),
                                                 "WAYLAND_DEBUG=client"})});
    const bool titled = waitFor([&] {
        return qotd.errorsSoFar().find("xdg_toplevel@") != std::string::npos &&
               qotd.errorsSoFar().find(".set_title(\"Quote of the Day!\")") != std::string::npos;
    });
    EXPECT_TRUE(titled);
    EXPECT_NE(qotd.errorsSoFar().find("wl_shm"), std::string::npos); // drawn on weston
    qotd.signalGroup(SIGTERM);
    const ProcessResult run = qotd.finish();
    EXPECT_EQ(run.out, ""); // no terminal box: the window was the box
}

} // namespace
