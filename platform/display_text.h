// Turns a text from the quote file into UTF-8 that is safe to show.
#pragma once

#include <string>

namespace platform {

/// Well-formed UTF-8 stays as it is; every other byte is read as Windows-1252. Control
/// characters other than line feed and tab become U+FFFD, so a text can never reach a
/// terminal or a window as escape sequences. The result is well-formed UTF-8.
std::string displayText(const char* text);

} // namespace platform
