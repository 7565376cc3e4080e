// The quote of the day: shows one randomly chosen entry of quotes.lst in a message box.
#pragma once

#include "platform.h"

/// A line buffer: one read from the quote file, at most LONGEST_READ characters and the NUL.
constexpr int LINE_SIZE = platform::LONGEST_READ + 1;

/// The message text: two full lines joined by a line feed, and the NUL. The indent only
/// makes up for a shorter line, so no layout is longer than that.
constexpr int TEXT_SIZE = 2 * (LINE_SIZE - 1) + 1 + 1;

/// The program's entry, called once by the task start-up; its result is the exit code:
/// 0 once the quote box has been dismissed, 1 after an error box. The arguments are ignored.
int winMain(platform::Handle hInst, platform::Handle prev, char* cmdLine, int show);

/// Reads the count from `fp`, picks an entry at random, reads forward to it and lays it out
/// into `line` (TEXT_SIZE characters). Returns 0, or 1 after it has shown an error box.
int getLine(platform::Stream* fp, char* line);
