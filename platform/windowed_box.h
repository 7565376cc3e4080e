// What the POSIX box (message_box_posix.cpp) and the windowed box module it loads in a window
// process of its own (platform/qt) say to each other: the module's name and entry point, and
// the stages the window process reports on its pipe.
#pragma once

#include <chrono>
#include <unistd.h>

namespace platform {

/// How long a display, X11 or Wayland, has to answer before the terminal box is shown.
constexpr std::chrono::milliseconds DISPLAY_ANSWER_TIME{5000};

/// The stages the process showing the box reports, one byte each on its report pipe.
enum WindowedBoxStage : char {
    MODULE_LOADED = 'l',   ///< the module is loaded (written before the module is called)
    DISPLAY_ANSWERS = 'a', ///< a display answered and Qt is starting on it
    WINDOW_SHOWN = 's',    ///< the window is on the screen
};

/// Writes `stage` to the report pipe `fd`. A report that cannot be written is missed: the
/// time for that stage then runs out, which ends in the terminal box.
inline void reportStage(int fd, WindowedBoxStage stage)
{
    const char byte = stage;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
}

/// The module's file name, and the one function it exports: it shows a box whose text and
/// caption are UTF-8, reporting each stage on `reportFd`, and returns 1 once the box has
/// been dismissed, 0 when no display answers, and -1 when a display dropped the connection
/// before it said anything, as a busy one does: another start may find it answering. Qt
/// stays set up: the caller ends the process.
constexpr const char* WINDOWED_BOX_MODULE = "qotd_qt.so";
constexpr const char* WINDOWED_BOX_ENTRY = "qotd_show_windowed_box";
using WindowedBoxEntry = int (*)(const char* text, const char* caption, unsigned style,
                                 int reportFd);

} // namespace platform
