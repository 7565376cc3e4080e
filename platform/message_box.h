// The message box back ends behind MessageBox, and how tests replace them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform {

/// Shows one box and returns once it has been dismissed.
using MessageBoxBackend =
    std::function<void(const char* text, const char* caption, unsigned style)>;

/// Sends every later MessageBox call to `backend`; an empty one restores the platform's box.
void setMessageBoxBackend(MessageBoxBackend backend);

/// Decodes `text` and `caption` for display (displayText) and hands them to `show`, as
/// MessageBox does for the platform's box.
void showDecoded(const char* text, const char* caption, unsigned style,
                 void (*show)(const char* text, const char* caption, unsigned style));

/// The platform's own box: a window where one can be shown, else the terminal box. The text
/// and caption come decoded for display (displayText), as UTF-8.
void showPlatformBox(const char* text, const char* caption, unsigned style);

/// On POSIX systems: where the windowed box's module may be, for the executable at the
/// absolute path `executable`: beside it in the build tree, or in the module folder under the
/// installed prefix (QOTD_MODULE_FOLDER, lib/qotd/modules).
std::vector<std::string> moduleCandidates(const std::string& executable);

/// When `out` is a terminal whose columns are known (one that shows UTF-8, on POSIX systems):
/// sets `centred` to `text` as drawn (drawnText) with each line centred by the columns it
/// takes, and returns true. Otherwise returns false.
bool centredForTerminal(std::FILE* out, const char* text, std::string& centred);

/// Writes the box to the terminal: error boxes to standard error, others to standard
/// output, the caption on a line of its own and then the text, both decoded for display.
void showTerminalBox(const char* text, const char* caption, unsigned style);

/// Whether everything written to `stream` got out, flushing it first: false when it went to a
/// closed or full file, so that a box written there was never shown.
bool allWritten(std::FILE* stream);

} // namespace platform
