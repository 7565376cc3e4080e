// Runs the built qotd with its clock pinned to a second, with no display, so that its box
// is the terminal box and its pick depends only on the file and that second.
#pragma once

#include "expected_pick.h"
#include "process.h"
#include "temp_folder.h"

#include <ctime>
#include <string>
#include <vector>

constexpr std::time_t SOME_NOON = 1766404800; // 2025-12-22 12:00:00 UTC

/// faketime's frozen-clock form of `when`: a date and a time of day in UTC.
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

/// The command and options that run qotd in `folder` at the second `when`, with `args`.
inline std::vector<std::string> qotdAt(std::time_t when, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv = {"faketime", "-f", pinnedClock(when), QOTD_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

inline ProcessOptions inFolder(const TempFolder& folder)
{
    return {folder.path().string(), {"PATH=/usr/bin:/bin", "TZ=UTC"}};
}

/// Runs qotd in `folder` at the second `when`, with `args`, and waits for it to end.
inline ProcessResult runQotd(const TempFolder& folder, std::time_t when = SOME_NOON,
                             const std::vector<std::string>& args = {})
{
    return runProcess(qotdAt(when, args), inFolder(folder));
}
