// What the POSIX box decides without a process or a display, so that tests can reach it: where
// the windowed box's module may be, and what follows from what a window process reported.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

/// How long the window process may take to reach each of its stages after the one before it
/// (the first, after its start): loading the module and Qt's libraries, a display answering
/// (one that accepts a connection and then is silent is passed over), and Qt setting up its
/// window and drawing it. Once the window is shown the user takes as long as they like.
constexpr std::chrono::milliseconds MODULE_LOAD_TIME{20000};
constexpr std::chrono::milliseconds DISPLAY_ANSWER_TIME{5000};
constexpr std::chrono::milliseconds WINDOW_SHOW_TIME{20000};

/// A display too busy for the window process (a burst of clients starting at once has some of
/// their connections dropped, Qt's own too) may take it a moment later, and Qt that failed
/// once the display had answered may do better again: the window process is started again,
/// BETWEEN_STARTS after the last one ended, until RETRY_TIME after the first that had to be
/// and at least FEWEST_RETRIES times, so that a machine too loaded to start it quickly still
/// gives the display as many chances.
constexpr std::chrono::milliseconds BETWEEN_STARTS{50};
constexpr std::chrono::milliseconds RETRY_TIME{2000};
constexpr int FEWEST_RETRIES = 3;

/// The fewest descriptors the window process shows a window with: it holds about a dozen once
/// the window is up and opens more for a moment (plugins, fonts, shared memory), and Qt's
/// connection to an X server breaks, even with the window up, when the server passes it a
/// descriptor it has no room for. Its soft limit is raised towards this where the hard limit
/// allows; where that allows fewer, the terminal box is shown instead.
constexpr unsigned long FEWEST_DESCRIPTORS = 64;

/// Where the windowed box's module may be, for the executable at the absolute path
/// `executable`: beside it in the build tree, or in the module folder under the installed
/// prefix (QOTD_MODULE_FOLDER, lib/qotd/modules).
std::vector<std::string> moduleCandidates(const std::string& executable);

/// How many of the window process's stages (MODULE_LOADED, DISPLAY_ANSWERS, WINDOW_SHOWN, in
/// that order) it has reached once `report` follows `reached` of them: one more when `report`
/// is the next stage, the same for any other report.
std::size_t stagesAfter(std::size_t reached, char report);

/// How the reports of a window process came to an end.
enum class ReportsEnd {
    DISMISSED,    ///< it reported the box dismissed
    DISPLAY_BUSY, ///< it reported that the display dropped its connection
    CLOSED,       ///< its pipe closed (the process ended) or could not be read
    TIMED_OUT,    ///< the next stage did not come in its time
};

/// What one window process's run comes to.
enum class WindowOutcome {
    DISMISSED,        ///< the box was dismissed
    NO_WINDOW,        ///< no window was shown, and starting again would not change that
    TRY_AGAIN,        ///< the display was busy, or Qt failed once the display had answered
    LOST_AFTER_SHOWN, ///< the window was shown and then lost (the display gone, a crash)
};

/// The outcome of a window process that reached `stagesReached` stages before its reports
/// came to `end`.
WindowOutcome windowOutcome(std::size_t stagesReached, ReportsEnd end);

} // namespace platform
