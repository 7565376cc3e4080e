// What the POSIX box decides without a process or a display, so that tests can reach it: where
// the windowed box's module may be, and what follows from what a window process reported.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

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
