// Turns a text from the quote file into UTF-8 that is safe to show, and into the lines a box
// draws.
#pragma once

#include <string>

namespace platform {

/// Well-formed UTF-8 stays as it is; every other byte is read as Windows-1252. Control
/// characters other than line feed and tab become U+FFFD, so a text can never reach a
/// terminal or a window as escape sequences. The result is well-formed UTF-8.
std::string displayText(const char* text);

/// The text as a box that centres each line itself draws it: each line without the spaces
/// that pad it at either end (the layout pads by bytes, which a proportional font or a
/// terminal's wide characters do not follow), and without the final line feed.
std::string drawnText(const std::string& text);

} // namespace platform
