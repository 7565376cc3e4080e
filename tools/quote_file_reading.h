// A quote file read line by line as qotd reads it, through the program's own text-mode
// stream: every read that qotd can make, the lines they make up, and what the stream does not
// tell of the bytes (a read that failed, what follows a Ctrl-Z).
#pragma once

#include "text_stream.h"

#include <memory>
#include <string>
#include <vector>

namespace quotefile {

/// What the stream does not tell of the bytes it reads: why reading failed, and what follows a
// Ctrl-Z, at which qotd's reading ends.
struct BeyondTheStream {
    std::string error; // the system's words for a read that failed, or empty
    bool ctrlZ = false;
    long long bytesAfterCtrlZ = 0;
    bool textAfterCtrlZ = false; // anything but line ends, blanks and Ctrl-Z after it
};

/// A line of the file as qotd reads it: in one read, or in several when it is longer than one
// read takes.
struct Line {
    int number;           // in the file, from 1
    int firstRead;        // 0 for the count line, then 1, 2, ... through the entries' lines
    int reads = 0;        // how many reads it takes, those beyond the most qotd makes too
    long long length = 0; // in bytes, without its line feed
};

/// What reading a file as qotd does gathers: every read that qotd can make and the lines they
// make up, counts of the reads beyond them, and where reading ended.
struct Reading {
    std::vector<std::string> reads; // each as read: NUL bytes and the line feed included
    std::vector<Line> lines;        // those that start within `reads`
    std::vector<int> sayingLines;   // the line of each read of a saying within `reads`
    int allReads = 0;               // the count line's among them
    int lastWithText = 0;           // the last read of an entry's line that is not blank
    int lastWithTextLine = 0;       // and its line
    int endLine = 1;                // where reading ended: at the end, or at a Ctrl-Z
    int endColumn = 1;
    BeyondTheStream beyond;
};

/// Reads `source` line by line through the program's own stream, keeping at most the reads
/// that qotd can make: however long the input, what is kept stays within that many reads of a
/// line buffer's size.
Reading readAsQotdDoes(std::unique_ptr<platform::ByteSource> source);

} // namespace quotefile
