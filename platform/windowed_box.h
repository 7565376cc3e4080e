// The windowed message box, shown by a module that a child process loads only when a display
// is set, so that whatever goes wrong in the window cannot take the program down with it.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform {

/// Whether the environment variable `name` (DISPLAY, WAYLAND_DISPLAY) is set and not empty.
inline bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

/// Shows the box in a desktop window and waits until it is dismissed. Returns false, having
/// shown nothing, when there is no display, it does not answer, or the window cannot be
/// brought up; then the caller shows the terminal box. Once the window has been shown,
/// losing it other than by its dismissal ends the program with 1.
bool showWindowedBox(const char* text, const char* caption, unsigned style);

/// Where the module may be, for the executable at the absolute path `executable`: beside
/// it in the build tree, or in lib/qotd under the installed prefix.
std::vector<std::string> moduleCandidates(const std::string& executable);

/// How long a display, X11 or Wayland, has to answer before the terminal box is shown.
constexpr std::chrono::milliseconds DISPLAY_ANSWER_TIME{5000};

/// The stages the process showing the box reports, one byte each on its report pipe.
enum WindowedBoxStage : char {
    MODULE_LOADED = 'l',   ///< the module is loaded (written by the loader)
    DISPLAY_ANSWERS = 'a', ///< a display answered and Qt is starting on it
    WINDOW_SHOWN = 's',    ///< the window is on the screen
};

/// Writes `stage` to the report pipe `fd`.
inline void reportStage(int fd, WindowedBoxStage stage)
{
    const char byte = stage;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
}

/// The module's file name, and the one function it exports: it shows a box whose text and
/// caption are UTF-8, reporting each stage on `reportFd`, and returns 1 once the box has
/// been dismissed, 0 when no display answers. Qt stays set up: the caller ends the process.
constexpr const char* WINDOWED_BOX_MODULE = "qotd_qt.so";
constexpr const char* WINDOWED_BOX_ENTRY = "qotd_show_windowed_box";
using WindowedBoxEntry = int (*)(const char* text, const char* caption, unsigned style,
                                 int reportFd);

} // namespace platform
