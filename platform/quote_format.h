// The quote file's format as the program reads it: how much one read takes, the largest count,
// the white space before the count, and the bytes that end the file or mark its encoding. The
// program, its platform and the quote file's tools all take them from here.
#pragma once

#include <string_view>

namespace platform {

/// The most characters one read of the quote file takes: a longer line is read as several.
constexpr int LONGEST_READ = 254;

/// The longest line read whole: with its line feed it fills one read.
constexpr int LONGEST_WHOLE_LINE = LONGEST_READ - 1;

/// The largest count of entries: the generator's values reach 32767, and no further entry
/// could ever be picked.
constexpr int LARGEST_COUNT = 32767;

/// The white space that the count's conversion skips, the C locale's: space, tab, line feed,
/// vertical tab, form feed and carriage return.
constexpr char WHITE_SPACE[] = " \t\n\v\f\r";

/// The byte that ends the file in text mode.
constexpr unsigned char CTRL_Z = 0x1A;

/// UTF-8's byte-order mark, which the reading skips at the very start of the file.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

} // namespace platform
