// Runs a program as a child process and collects what it wrote and how it ended.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/types.h>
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
    std::vector<std::string> env; ///< the environment as NAME=value, and any sanitizer options
    std::chrono::milliseconds timeout{20000};
    Sink out = Sink::Capture;
    Sink err = Sink::Capture;
};

/// A child process in a process group of its own, ended with its group (end) if it is still
/// running when this object goes away.
class ChildProcess {
  public:
    /// Starts `argv`, found on the PATH of `options.env`.
    ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Waits until the child has ended, killing its group after `options.timeout`.
    ProcessResult finish();

    /// Ends the child and its group, unless it has been finished: asks them to end (SIGTERM),
    /// kills what is left after a few seconds, and waits for the child.
    void end();

    /// What the child has written to standard output and error so far.
    std::string outputSoFar() const;
    std::string errorsSoFar() const;

    /// Whether the child has ended (without collecting it: finish still reports how).
    bool hasEnded() const;

    /// Sends `signal` to the child's process group.
    void signalGroup(int signal) const;

    /// The child's process ID, which is also the ID of its process group.
    pid_t pid() const { return pid_; }

  private:
    ProcessOptions options_;
    pid_t pid_ = -1;
    bool finished_ = false;
    std::FILE* out_;
    std::FILE* err_;
};

/// Runs `argv` and waits for it to end.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options);
