// Benchmark runner: starts each of several commands in turn, round after round (A B A B ...),
// and prints for each the median wall time and peak resident memory over the rounds.
//
//   measure exit RUNS LABEL COMMAND... [-- LABEL COMMAND...]...
//       time from the start of the process to its exit
//   measure window RUNS LABEL COMMAND... [-- LABEL COMMAND...]...
//       time from the start of the process to the mapping of its first top-level window,
//       and to the first frame drawn in it (the first moment the window shows more than one
//       colour), watched on the root window of $DISPLAY; the program is then ended
//
// Output: one line per command, "LABEL<TAB>median ms<TAB>peak KiB", and for windows
// "<TAB>median ms to the first frame". Peak memory is that of the process, or for a window
// the sum over the command's process group (a program may show its window from a process
// of its own), read just before it is ended, in one more round run without address-space
// layout randomisation: with it, one program's peak varies by a tenth from run to run, with
// where its mappings fall across pages. Times come from the rounds with it, as users run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Command {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> milliseconds;
    std::vector<double> firstFrameMilliseconds;
    long peakKiB = 0; // from the round with a fixed layout
};

// Where a run's mappings go: at random, as for users, or the same every time.
enum class Layout { random, fixed };

using Clock = std::chrono::steady_clock;

pid_t start(const Command& command, Layout layout)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (layout == Layout::fixed) {
            personality(ADDR_NO_RANDOMIZE);
        }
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

void runToExit(Command& command, Layout layout)
{
    const auto begin = Clock::now();
    const pid_t pid = start(command, layout);
    const long peak = reap(pid, command, false);
    if (layout == Layout::fixed) {
        command.peakKiB = peak;
        return;
    }
    command.milliseconds.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
}

// The peak resident memory of every process in the group `group`, added up, in KiB.
long groupPeakKiB(pid_t group)
{
    long total = 0;
    DIR* processes = opendir("/proc");
    while (dirent* entry = readdir(processes)) {
        const std::string folder = std::string("/proc/") + entry->d_name;
        std::ifstream stat(folder + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;
        }
        // After the command's name: state, parent, process group.
        char state = 0;
        long parent = 0;
        long pgrp = 0;
        if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %ld %ld", &state, &parent,
                        &pgrp) != 3 ||
            pgrp != group) {
            continue;
        }
        std::ifstream status(folder + "/status");
        for (std::string field; std::getline(status, field);) {
            if (field.rfind("VmHWM:", 0) == 0) {
                total += std::atol(field.c_str() + 6);
            }
        }
    }
    closedir(processes);
    return total;
}

// Whether the area of `window` on the screen shows more than one colour.
bool drawn(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return false;
    }
    int x = 0;
    int y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, attributes.width,
                              attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long first = XGetPixel(image, 0, 0);
    bool varied = false;
    for (int row = 0; row < attributes.height && !varied; row++) {
        for (int column = 0; column < attributes.width && !varied; column++) {
            varied = XGetPixel(image, column, row) != first;
        }
    }
    XDestroyImage(image);
    return varied;
}

double since(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void runToWindow(Command& command, Display* display, int damageEvent, Layout layout)
{
    XSync(display, True); // forget the maps and drawing of earlier rounds
    const auto begin = Clock::now();
    const pid_t pid = start(command, layout);
    Window window = None;
    double mappedAt = 0;
    double drawnAt = 0;
    while (drawnAt == 0 && Clock::now() - begin < std::chrono::seconds(20)) {
        bool damaged = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (window == None && event.type == MapNotify && !event.xmap.override_redirect) {
                window = event.xmap.window;
                mappedAt = since(begin);
                damaged = true; // it may have been drawn before it was mapped
            }
            damaged = damaged || event.type == damageEvent + XDamageNotify;
        }
        if (window != None && damaged && drawn(display, window)) {
            drawnAt = since(begin);
        }
        if (drawnAt == 0) {
            usleep(100);
        }
    }
    // Peak memory is that of the whole run, so the window is up before it is ended.
    const long peak = groupPeakKiB(pid);
    kill(-pid, SIGTERM);
    reap(pid, command, true);
    if (drawnAt == 0) {
        std::fprintf(stderr, "%s: no window drawn within 20 s\n", command.label.c_str());
    }
    if (layout == Layout::fixed) {
        command.peakKiB = peak;
        return;
    }
    command.milliseconds.push_back(mappedAt > 0 ? mappedAt : 20000);
    command.firstFrameMilliseconds.push_back(drawnAt > 0 ? drawnAt : 20000);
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
    int damageEvent = 0;
    int damageError = 0;
    if (window) {
        if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
            std::fprintf(stderr, "measure: the display has no DAMAGE extension\n");
            return 1;
        }
        // Every drawing anywhere on the screen is reported, and checked against the window.
        XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    }
    // The timed rounds, then the round for memory.
    for (int round = 0; round <= runs; round++) {
        const Layout layout = round < runs ? Layout::random : Layout::fixed;
        for (auto& command : commands) {
            if (window) {
                runToWindow(command, display, damageEvent, layout);
            } else {
                runToExit(command, layout);
            }
        }
    }
    for (const auto& command : commands) {
        std::printf("%s\t%.2f\t%ld", command.label.c_str(), median(command.milliseconds),
                    command.peakKiB);
        if (window) {
            std::printf("\t%.2f", median(command.firstFrameMilliseconds));
        }
        std::printf("\n");
    }
    return 0;
}
