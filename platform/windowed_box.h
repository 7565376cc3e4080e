// What the POSIX box (message_box_posix.cpp) and the windowed box module it loads in a window
// process of its own (platform/qt) say to each other: the module's name and entry point, and
// the reports the window process writes on its pipe; and how long the window guards its keys.
#pragma once

#include <chrono>
#include <unistd.h>

namespace platform {

/// What the process showing the box reports, one byte each on its report pipe: the stages it
/// reaches, in order, and then how the box ended. A process whose pipe ends with neither of
/// the last two showed no box.
enum WindowedBoxReport : char {
    MODULE_LOADED = 'l',   ///< the module is loaded (written before the module is called)
    DISPLAY_ANSWERS = 'a', ///< a display answered and Qt is starting on it
    WINDOW_SHOWN = 's',    ///< the window is on the screen
    DISMISSED = 'd',       ///< the box was dismissed (at any stage: a compositor may close it)
    DISPLAY_BUSY = 'b',    ///< a display dropped the first connection, as a busy one does
};

/// Writes `report` to the report pipe `fd`. A report that cannot be written is missed, as if
/// what it tells had not happened.
inline void writeReport(int fd, WindowedBoxReport report)
{
    const char byte = report;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
}

/// The module's file name, and the one function it exports: it shows a box whose text and
/// caption are UTF-8, writing its reports on `reportFd`, and returns once there is nothing
/// more to report. Qt stays set up: the caller ends the process.
constexpr const char* WINDOWED_BOX_MODULE = "qotd_qt.so";
constexpr const char* WINDOWED_BOX_ENTRY = "qotd_show_windowed_box";
using WindowedBoxEntry = void (*)(const char* text, const char* caption, unsigned style,
                                  int reportFd);

/// For how long after the window is first drawn, and after each key pressed since, keys and
/// clicks on OK do nothing, so that typing meant for another window does not dismiss it unread
/// however long the typing goes on.
constexpr std::chrono::milliseconds KEY_GUARD_TIME{500};

} // namespace platform
