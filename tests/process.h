// Runs a program as a child process and collects what it wrote and how it ended.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;     ///< the exit code, or -1 when the process did not exit normally
    int signal = 0;        ///< the signal that ended it, if one did
    bool timedOut = false; ///< it was still running at the deadline and was killed
    std::string out;       ///< what it wrote to standard output
    std::string err;       ///< what it wrote to standard error
};

/// Where a child's standard output or error goes.
enum class Sink {
    Capture, ///< into ProcessResult::out or ::err
    Closed,  ///< the descriptor is closed
    Full,    ///< /dev/full: every write fails with ENOSPC
};

struct ProcessOptions {
    std::string folder;           ///< the working folder
    std::vector<std::string> env; ///< the whole environment, as NAME=value
    std::chrono::milliseconds timeout{20000};
    Sink out = Sink::Capture;
    Sink err = Sink::Capture;
};

/// Runs `argv` (found on the PATH of `options.env`) and waits for it to end. The child gets
/// its own process group, which is killed at the deadline.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options);
