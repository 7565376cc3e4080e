// What both tools of the quote file need around their work: a whole input read as bytes, and
// output that reaches the terminal or a file as the bytes written.
#pragma once

#include <string>

namespace quotefile {

/// Reads the whole of the file `name`, or of standard input for "-", into `bytes`, through
/// the platform's own file reading. False when it cannot be opened or read.
bool readInput(const std::string& name, std::string& bytes);

/// Makes standard output and standard error take the tools' UTF-8 as it is written.
void prepareOutput();

/// Whether everything written to standard output and standard error got out.
bool outputWritten();

} // namespace quotefile
