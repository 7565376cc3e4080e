// What the program gets from its platform: task start-up, message boxes, the text-mode
// quote file, the pseudo-random generator, the clock, decimal conversion and strings.
//
// The program includes this header and nothing else; each platform supplies these pieces in
// files of its own. The names are those of the C library and of Windows, in a namespace of
// their own so that they never meet the real ones.
//
// A file that includes <windows.h> after this header must not use MB_OK or MB_ICONHAND:
// <windows.h> defines them as macros, which would replace these names. (The Windows files
// that need both include <windows.h> last and use neither; message_box_win32.cpp, which
// uses the macros, does not include this header.)
#pragma once

#include "quote_format.h"

namespace platform {

/// An opaque handle: an instance or an owner window. The program only passes them on.
using Handle = void*;

/// Message box styles.
constexpr unsigned MB_OK = 0x0000;       ///< an OK button and no icon
constexpr unsigned MB_ICONHAND = 0x0010; ///< the stop-sign icon and an OK button

/// Shows a modal box with `text` under `caption` and waits until the user dismisses it.
/// A line feed in `text` starts a new line. Returns 1 (the OK button). A box shown in a
/// window that is then lost without being dismissed (its display gone, say) ends the
/// program with exit code 1, since no box can be shown in its place.
int MessageBox(Handle owner, const char* text, const char* caption, unsigned style);

/// A file opened for reading in text mode.
struct Stream;

/// Opens `name` for reading; only the text-mode read modes "r" and "rt" are offered,
/// since the program never writes. Returns nullptr when the file cannot be opened.
Stream* fopen(const char* name, const char* mode);

/// Reads one line in text mode: at most `size` - 1 characters, stopping after a line
/// feed, which is kept. CR LF reads as LF, and Ctrl-Z ends the file. Returns `buffer`,
/// or nullptr at the end of the file or on a read error.
char* fgets(char* buffer, int size, Stream* stream);

/// Closes the stream and frees it. A stream that is not open (null, or closed already) is
/// left alone.
void fclose(Stream* stream);

/// The current calendar time in seconds.
long long time();

/// Seeds the generator: the same seed always gives the same sequence, on every platform.
void srand(unsigned seed);

/// The next pseudo-random value, 0 to 32767.
int rand();

/// The decimal integer at the start of `text`: white space skipped (space, tab, line feed,
/// vertical tab, form feed and carriage return, as in the C library), an optional sign,
/// then digits. 0 when there are no digits; values beyond the range of int are clamped.
int atoi(const char* text);

/// String copy, append and length, as in the C library, except that the length is a signed
/// int: the program indents by half the difference of two lengths and relies on that
/// difference being negative, not a huge unsigned value, when the first line is shorter.
char* strcpy(char* to, const char* from);
char* strcat(char* to, const char* from);
int strlen(const char* text);

} // namespace platform
