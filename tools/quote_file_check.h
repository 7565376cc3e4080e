// What qotd makes of a quote file: its lines as qotd reads them, the count, the entries, and
// every place where a box would show something other than what the file's author wrote.
#pragma once

#include "text_stream.h"

#include <memory>
#include <string>
#include <vector>

namespace quotefile {

using platform::LONGEST_WHOLE_LINE;

/// The seeds that the clock gives the generator: its seconds, modulo 65,536.
constexpr int SEEDS = 65536;

/// A finding at a line of the file, counted from 1.
struct Diagnostic {
    int line;
    int column; ///< in bytes, counted from 1; 0 when it is about the whole line
    bool error; ///< an error changes what qotd shows; a warning points at a likely slip
    std::string message;
    bool aboutTheCount = false; ///< an error that a count of `Report::countThatFits` mends
};

/// What qotd makes of a file.
struct Report {
    bool hasFirstLine = false; ///< whether a first line can be read at all
    int count = 0;             ///< the count, as qotd reads the first line
    bool countValid = false;   ///< whether the count is one from 1 to 32767
    int entriesRead = 0;       ///< whole entries as qotd reads them, blank lines at the end too
    bool sayingAfterEntries = false; ///< a saying without its author line after them
    int entriesHeld = 0; ///< whole entries, less blank lines at the end that qotd never reads
    std::vector<int> sayingLines;        ///< the file's line where each entry's saying is read
    std::vector<std::string> reads;      ///< the reads qotd can make: the count line's, then
                                         ///< the entries' lines, 65,535 at most
    std::vector<Diagnostic> diagnostics; ///< by line and column
    std::string readError;               ///< why the file could not be read to its end, or empty
    int countThatFits = 0;   ///< the count of the entries held, when that can be told; else 0
    std::string countNumber; ///< the count line's number as written, or empty when it has none
    int countColumn = 0;     ///< where it starts, from 1 after a byte-order mark; else 0

    int errors() const;
    /// Whether every error is about the count, which a count of countThatFits mends.
    bool onlyTheCountIsWrong() const;
    int warnings() const;
};

/// Whether `bytes` (a file, or its first line) are UTF-16: a byte-order mark of either order,
/// or a NUL byte beside the first character, as every character below U+0100 has.
bool isUtf16(const std::string& bytes);

/// "no entries", "1 entry", "2 entries".
std::string plural(long long n, const char* one, const char* many);

/// Reads the file that `source` gives as qotd reads quotes.lst, through the same text-mode
/// stream, and reports what it makes of it. However long the file, it keeps no more than the
/// reads qotd can make of it (Report::reads) and counts of the rest.
Report checkQuoteFile(std::unique_ptr<platform::ByteSource> source);

} // namespace quotefile
