// What both tools of the quote file need around their work: the options every tool takes, a
// whole input read as bytes, and output that reaches the terminal or a file as the bytes
// written.
#pragma once

#include <string>

namespace quotefile {

/// Reads the whole of the file `name`, or of standard input for "-", into `bytes`, through
/// the platform's own file reading. False when it cannot be opened or read.
bool readInput(const std::string& name, std::string& bytes);

/// Answers the options every tool takes, on standard output: --help with `usage` and `help`,
/// and --version for the tool `name`. Returns whether `arg` was one of them.
bool answeredCommonOption(const std::string& arg, const char* name, const char* usage,
                          const char* help);

/// Makes standard output and standard error take the tools' UTF-8 as it is written.
void prepareOutput();

/// Whether everything written to standard output and standard error got out.
bool outputWritten();

} // namespace quotefile
