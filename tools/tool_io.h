// What both tools of the quote file need around their work: the options every tool takes, an
// input opened as a stream of bytes, output that reaches the terminal or a file as the bytes
// written, and the system's words when something of that fails.
#pragma once

#include "text_stream.h"

#include <memory>
#include <string>

namespace quotefile {

/// The bytes of the file `name`, or of standard input for "-", read through the platform's own
/// file reading; null when it cannot be opened (systemErrorText then says why).
std::unique_ptr<platform::ByteSource> openInput(const std::string& name);

/// Answers the options every tool takes, on standard output: --help (-h) with `usage` and
/// `help`, and --version (-V) for the tool `name`. Returns whether `arg` was one of them.
bool answeredCommonOption(const std::string& arg, const char* name, const char* usage,
                          const char* help);

/// Makes standard output and standard error take the tools' UTF-8 as it is written.
void prepareOutput();

/// Runs the tool `name`'s `work` on its command line with its output prepared, and returns its
/// exit status: FAILED, saying so, when memory runs out.
int runTool(const char* name, int (*work)(int argc, char** argv), int argc, char** argv);

/// The exit status of a tool `name` that would end with `status` once its standard output is
/// written: 2, saying why on standard error, when it could not be.
int finishOutput(const char* name, int status);

/// Writes `bytes` as the file `path`, replacing any file there only once all of them are
/// written and on disk: a failure leaves the old file as it was. False, with systemErrorText
/// saying why, when it could not be written.
bool replaceFile(const std::string& path, const std::string& bytes);

/// Converts `bytes` from `encoding` (a name iconv knows on POSIX systems, a code page number on
/// Windows) to UTF-8. False, with `reason` saying why, when the encoding is not known or the
/// bytes are not text in it; `offset`, where the bytes start in their file, names the byte.
bool toUtf8(const std::string& encoding, std::string& bytes, std::string& reason, long long offset);

/// What the system says of the failure just seen, as "No such file or directory".
std::string systemErrorText();

/// The status for a failure to read or write, a command line that cannot be followed, or no
/// memory left.
constexpr int FAILED = 2;

} // namespace quotefile
