// Child processes for end-to-end tests: fork, exec, collect the output, wait with a deadline.
#include "process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string contents(std::FILE* file)
{
    std::string text;
    std::fflush(file);
    const int fd = fileno(file);
    char chunk[4096];
    for (off_t offset = 0;;) {
        const ssize_t n = pread(fd, chunk, sizeof chunk, offset);
        if (n <= 0) {
            return text;
        }
        text.append(chunk, static_cast<std::size_t>(n));
        offset += n;
    }
}

// Points descriptor `fd` of the child at its sink.
void redirect(int fd, Sink sink, std::FILE* capture)
{
    switch (sink) {
    case Sink::Capture:
        dup2(fileno(capture), fd);
        break;
    case Sink::Closed:
        close(fd);
        break;
    case Sink::Full:
        dup2(open("/dev/full", O_WRONLY), fd);
        break;
    }
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// How long a child that is still running when its object goes away has to end once asked.
constexpr std::chrono::seconds ENDING_TIME(5);

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
    : options_(options), out_(std::tmpfile()), err_(std::tmpfile())
{
    // The captures are anonymous files in the temporary folder, so that nothing appears in
    // the working folder.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = options.env;
    // A sanitizer build's settings reach the programs it tests.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        setpgid(0, 0);
        dup2(open("/dev/null", O_RDONLY), 0);
        redirect(1, options.out, out_);
        redirect(2, options.err, err_);
        if (chdir(options.folder.c_str()) == 0) {
            execvpe(argp[0], argp.data(), envp.data());
        }
        _exit(127);
    }
    setpgid(pid_, pid_); // also here, so that the group exists before any signal is sent
}

ChildProcess::~ChildProcess()
{
    end();
    std::fclose(out_);
    std::fclose(err_);
}

void ChildProcess::end()
{
    if (finished_) {
        return;
    }
    // Asked to end first, so that a display server removes its lock file and its socket, and
    // whatever has not ended in ENDING_TIME is killed.
    signalGroup(SIGTERM);
    signalGroup(SIGCONT); // a stopped process ends only once it runs again
    const auto deadline = std::chrono::steady_clock::now() + ENDING_TIME;
    while (waitpid(pid_, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    signalGroup(SIGKILL);
    waitpid(pid_, nullptr, 0);
    finished_ = true;
}

ProcessResult ChildProcess::finish()
{
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            signalGroup(SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    finished_ = true;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = contents(out_);
    result.err = contents(err_);
    return result;
}

std::string ChildProcess::outputSoFar() const
{
    return contents(out_);
}

std::string ChildProcess::errorsSoFar() const
{
    return contents(err_);
}

bool ChildProcess::hasEnded() const
{
    siginfo_t info{};
    return finished_ ||
           (waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_);
}

void ChildProcess::signalGroup(int signal) const
{
    kill(-pid_, signal);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    return ChildProcess(argv, options).finish();
}
