// Child processes for end-to-end tests: fork, exec, collect the output, wait with a deadline.
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

std::string readAll(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        text.append(chunk, n);
    }
    std::fclose(file);
    return text;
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

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    // Anonymous files in the temporary folder, so nothing appears in the working folder.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::vector<std::string> args = argv;
    std::vector<std::string> env = options.env;
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        setpgid(0, 0);
        dup2(open("/dev/null", O_RDONLY), 0);
        redirect(1, options.out, out);
        redirect(2, options.err, err);
        if (chdir(options.folder.c_str()) == 0) {
            execvpe(argp[0], argp.data(), envp.data());
        }
        _exit(127);
    }

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = readAll(out);
    result.err = readAll(err);
    return result;
}
