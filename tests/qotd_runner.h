// Runs the built qotd with its clock pinned to a second, with no display, so that its box
// is the terminal box and its pick depends only on the file and that second.
#pragma once

#include "expected_pick.h"
#include "process.h"
#include "temp_folder.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

constexpr std::time_t SOME_NOON = 1766404800; // 2025-12-22 12:00:00 UTC

/// libfaketime's frozen-clock form of `when`: a date and a time of day in UTC.
inline std::string pinnedClock(std::time_t when)
{
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::gmtime(&when));
    return text;
}

/// The entry that qotd picks out of `count` when started at `when`.
inline int pickAt(std::time_t when, int count)
{
    return expectedPick(static_cast<std::uint32_t>(when) & 0xFFFF, count);
}

/// The environment that pins the clock of a program to `when`: libfaketime preloaded with a
/// frozen time. (Its `faketime` wrapper is not used: it names a semaphore after its process
/// ID, and one left behind by a killed run makes a later one with the same ID fail.)
inline std::vector<std::string> pinnedEnvironment(std::time_t when)
{
    return {"LD_PRELOAD=" FAKETIME_LIBRARY, "FAKETIME=" + pinnedClock(when), "TZ=UTC",
            "PATH=/usr/bin:/bin"};
}

/// What qotd writes for a quote box of `text`: its caption on a line of its own, then the text.
inline std::string quoteBox(const std::string& text)
{
    return "Quote of the Day!\n" + text;
}

/// The command that runs `program` with `args`.
inline std::vector<std::string> commandOf(const std::string& program,
                                          const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

/// The command that runs qotd with `args`.
inline std::vector<std::string> qotdWith(const std::vector<std::string>& args = {})
{
    return commandOf(QOTD_PATH, args);
}

/// Runs `argv` in `folder` with PATH alone set, for at most a minute, as the quote file's
/// tools are run.
inline ProcessResult runIn(const TempFolder& folder, const std::vector<std::string>& argv)
{
    return runProcess(argv,
                      {folder.path().string(), {"PATH=/usr/bin:/bin"}, std::chrono::seconds(60)});
}

/// Options that run a program in `folder` with its clock pinned to `when`.
inline ProcessOptions pinnedIn(const TempFolder& folder, std::time_t when = SOME_NOON)
{
    return {folder.path().string(), pinnedEnvironment(when)};
}

/// Runs qotd in `folder` at the second `when`, with `args`, and waits for it to end.
inline ProcessResult runQotd(const TempFolder& folder, std::time_t when = SOME_NOON,
                             const std::vector<std::string>& args = {})
{
    return runProcess(qotdWith(args), pinnedIn(folder, when));
}
