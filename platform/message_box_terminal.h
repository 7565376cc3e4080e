// The terminal box: a message box written as text, centred on a terminal that shows UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

/// Writes the box to the terminal: error boxes to standard error, others to standard
/// output, the caption on a line of its own and then the text, both decoded for display.
void showTerminalBox(const char* text, const char* caption, unsigned style);

/// When `out` is a terminal whose columns are known (one that shows UTF-8, on POSIX systems):
/// sets `centred` to the quotation `text` as drawn (drawnText), its author set apart
/// (withAuthorSetApart), with each line centred by the columns it takes, and returns true.
/// Otherwise returns false.
bool centredForTerminal(std::FILE* out, const char* text, std::string& centred);

/// Whether everything written to `stream` got out, flushing it first: false when it went to a
/// closed or full file, so that a box written there was never shown.
bool allWritten(std::FILE* stream);

} // namespace platform
