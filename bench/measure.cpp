// Benchmark runner: starts each of several commands in turn, round after round (A B A B ...),
// and prints for each the median wall time and peak resident memory over the rounds.
//
//   measure exit RUNS LABEL COMMAND... [-- LABEL COMMAND...]...
//       time from the start of the process to its exit
//   measure window RUNS LABEL COMMAND... [-- LABEL COMMAND...]...
//       time from the start of the process to the mapping of its first top-level window,
//       watched on the root window of $DISPLAY; the program is then ended
//
// Output: one line per command, "LABEL<TAB>median ms<TAB>median peak KiB".
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Command {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> milliseconds;
    std::vector<long> peakKiB;
};

using Clock = std::chrono::steady_clock;

pid_t start(const Command& command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& arg : command.argv) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the process and returns its peak resident memory in KiB; a run that failed to
// start or exited with an error is reported, since its time would mean nothing.
long reap(pid_t pid, const Command& command, bool killed)
{
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!killed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        std::fprintf(stderr, "%s: did not exit with 0\n", command.label.c_str());
    }
    return usage.ru_maxrss;
}

void runToExit(Command& command)
{
    const auto begin = Clock::now();
    const pid_t pid = start(command);
    const long peak = reap(pid, command, false);
    command.milliseconds.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    command.peakKiB.push_back(peak);
}

void runToWindow(Command& command, Display* display)
{
    XSync(display, True); // forget the maps of earlier rounds
    const auto begin = Clock::now();
    const pid_t pid = start(command);
    bool mapped = false;
    while (!mapped && Clock::now() - begin < std::chrono::seconds(20)) {
        while (!mapped && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = event.type == MapNotify && !event.xmap.override_redirect;
        }
        if (!mapped) {
            usleep(200);
        }
    }
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    // Peak memory is that of the whole run, so the window is up before it is ended.
    kill(pid, SIGTERM);
    const long peak = reap(pid, command, true);
    if (!mapped) {
        std::fprintf(stderr, "%s: no window within 20 s\n", command.label.c_str());
    }
    command.milliseconds.push_back(mapped ? elapsed : 20000);
    command.peakKiB.push_back(peak);
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || (std::strcmp(argv[1], "exit") != 0 && std::strcmp(argv[1], "window") != 0)) {
        std::fprintf(stderr, "usage: measure exit|window RUNS LABEL COMMAND... [-- ...]\n");
        return 2;
    }
    const bool window = std::strcmp(argv[1], "window") == 0;
    const int runs = std::atoi(argv[2]);
    std::vector<Command> commands(1);
    for (int k = 3; k < argc; k++) {
        if (std::strcmp(argv[k], "--") == 0) {
            commands.emplace_back();
        } else if (commands.back().label.empty()) {
            commands.back().label = argv[k];
        } else {
            commands.back().argv.push_back(argv[k]);
        }
    }

    Display* display = nullptr;
    if (window) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            std::fprintf(stderr, "measure: cannot open the display\n");
            return 1;
        }
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    for (int round = 0; round < runs; round++) {
        for (auto& command : commands) {
            if (window) {
                runToWindow(command, display);
            } else {
                runToExit(command);
            }
        }
    }
    for (const auto& command : commands) {
        std::printf("%s\t%.2f\t%ld\n", command.label.c_str(), median(command.milliseconds),
                    median(command.peakKiB));
    }
    return 0;
}
