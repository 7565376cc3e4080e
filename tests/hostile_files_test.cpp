// Hostile and broken quote files, end to end: whatever quotes.lst is, qotd ends promptly
// with exactly one box and exit code 0 or 1, and leaves the file as it was.
#include "named_pipe.h"
#include "qotd_runner.h"
#include "quote_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts the hostile quotes.lst in the folder; returns whatever must stay alive while qotd
// reads it.
using Lay = std::function<std::shared_ptr<void>(const TempFolder&)>;

struct Hostile {
    const char* name;
    Lay lay;
    std::optional<ProcessResult> expected; // the exact outcome, where it can be known

    friend void PrintTo(const Hostile& param, std::ostream* os) { *os << param.name; }
};

ProcessResult errorBox(const std::string& text)
{
    return {1, 0, false, "", "Error!\n" + text + "\n"};
}

ProcessResult quoteBoxShown(const std::string& text)
{
    return {0, 0, false, quoteBox(text), ""};
}

Lay file(std::string bytes)
{
    return [bytes](const TempFolder& folder) {
        folder.write("quotes.lst", bytes);
        return nullptr;
    };
}

Lay link(const char* target)
{
    return [target](const TempFolder& folder) {
        std::filesystem::create_symlink(target, folder / "quotes.lst");
        return nullptr;
    };
}

// A named pipe whose writer sends `bytes` and then holds the pipe open.
Lay pipeHeldOpen(std::string bytes)
{
    return [bytes](const TempFolder& folder) -> std::shared_ptr<void> {
        return std::make_shared<NamedPipeWriter>(folder / "quotes.lst", bytes);
    };
}

std::string garbage()
{
    std::string bytes = "\x89PNG\r\n\x1A\n";
    std::uint32_t state = 12345;
    for (int k = 0; k < 100000; k++) {
        state = state * 1664525u + 1013904223u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string emptyLinesAfterLargestCount()
{
    return "32767\n" + std::string(100000, '\n');
}

class HostileFile : public testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, EndsWithOneBoxAndLeavesTheFileAlone)
{
    TempFolder folder;
    const std::shared_ptr<void> writer = GetParam().lay(folder);
    const auto before = folder.snapshot();

    ProcessOptions options = pinnedIn(folder);
    options.timeout = std::chrono::seconds(10);
    const ProcessResult run = runProcess(qotdWith(), options);

    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0);
    if (run.exitCode == 0) {
        EXPECT_EQ(run.out.rfind("Quote of the Day!\n", 0), 0u);
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("Error!\n", 0), 0u);
    }
    if (const auto& expected = GetParam().expected) {
        EXPECT_EQ(run.exitCode, expected->exitCode);
        EXPECT_EQ(run.out, expected->out);
        EXPECT_EQ(run.err, expected->err);
    }
    EXPECT_EQ(folder.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    testing::Values(
        Hostile{"BinaryGarbage", file(garbage()), errorBox("Invalid number of quotes!")},
        Hostile{"NulBytesInsideLines", file(std::string("1\nSay\0ing\nQuo\0tee\n", 17)),
                quoteBoxShown("Say\nQuo\n")},
        Hostile{"OneHundredMegabyteLine", file(std::string(100 << 20, 'x')),
                errorBox("Invalid number of quotes!")},
        Hostile{"LargestCountOverEmptyLines", file(emptyLinesAfterLargestCount()),
                quoteBoxShown("\n\n\n")},
        Hostile{"DevZero", link("/dev/zero"), errorBox("Invalid number of quotes!")},
        Hostile{"DevUrandom", link("/dev/urandom"), std::nullopt},
        Hostile{"DanglingLink", link("nowhere/quotes.lst"), errorBox("Could not open quotes.lst!")},
        Hostile{"Directory",
                [](const TempFolder& folder) {
                    std::filesystem::create_directory(folder / "quotes.lst");
                    return nullptr;
                },
                errorBox("IO Error reading number of quotes!")},
        // A named pipe no one writes to reads as an empty file; it never holds the start up.
        Hostile{"PipeWithNoWriter",
                [](const TempFolder& folder) {
                    mkfifo((folder / "quotes.lst").c_str(), 0600);
                    return nullptr;
                },
                errorBox("IO Error reading number of quotes!")},
        // The quote comes as soon as its entry has, while the writer still holds the pipe.
        Hostile{"PipeHeldOpenAfterAnEntry", pipeHeldOpen("1\nSaying\nQuotee\n"),
                quoteBoxShown("Saying\n\nQuotee\n")}),
    [](const auto& info) { return info.param.name; });

TEST(HostileFiles, LargestCountWithTwoEntriesFailsBeyondThem)
{
    ASSERT_GT(pickAt(SOME_NOON, 32767), 2) << "pick another second for this test";
    TempFolder folder;
    folder.write("quotes.lst", quoteFile(32767, 2));
    const ProcessResult run = runQotd(folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error!\nIO Error reading quote!\n");
}

TEST(HostileFiles, FileTheUserMayNotReadIsNotOpened)
{
    TempFolder folder;
    folder.write("quotes.lst", "1\nSaying\nQuotee\n");
    std::filesystem::permissions(folder / "quotes.lst", std::filesystem::perms::none);
    std::vector<std::string> argv = qotdWith();
    if (geteuid() == 0) {
        // Root reads any file: run as nobody, who may enter the folder but not read the file.
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_exec);
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const auto before = folder.snapshot();
    // The clock stays as it is: libfaketime preloaded into setpriv would share its state with
    // qotd through a semaphore that only root may open.
    const ProcessResult run = runProcess(argv, {folder.path().string(), {"PATH=/usr/bin:/bin"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error!\nCould not open quotes.lst!\n");
    EXPECT_EQ(folder.snapshot(), before);
}

} // namespace
