// The box that qotd shows for a pick of a quote file, made by the program's own reading and
// layout over the file's bytes in memory, and the second of the clock that makes that pick.
#pragma once

#include "quote_file_check.h"

#include <string>

namespace quotefile {

/// Shows, through MessageBox, the box that qotd shows for a file of `bytes` when its clock
/// gives `seed`: the program's own reading and layout, over the bytes in memory.
void showBoxAt(const std::string& bytes, unsigned seed);

/// Shows, as showBoxAt does, the box that qotd shows when it picks entry `entry` of the file
/// that `report` describes, in a time that does not grow with the entries before it: the
/// program reads a file of that entry's two lines alone, as it read them from the whole file.
void showEntryBox(const Report& report, int entry);

/// The seed (a second of the clock, modulo 65,536) whose first pick out of `count` is
/// `entry`; every entry of a valid count has one.
unsigned seedPicking(int entry, int count);

} // namespace quotefile
