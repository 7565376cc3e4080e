// The platform's box on POSIX systems: a desktop window where a display answers, else the
// terminal box. The window is shown by a child process that loads the Qt module, so that the
// program itself never loads Qt: whatever fails in the window before it is up (a Qt fatal
// error, a crash, a display that never answers), the program can still show the terminal box.
#include "message_box_posix.h"
#include "environment.h"
#include "message_box.h"
#include "message_box_terminal.h"
#include "windowed_box.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

using std::chrono::milliseconds;

// The stages the window process reports, in order, and how long each may take.
constexpr struct {
    WindowedBoxReport stage;
    milliseconds time;
} STAGES[] = {
    {MODULE_LOADED, MODULE_LOAD_TIME},
    {DISPLAY_ANSWERS, DISPLAY_ANSWER_TIME},
    {WINDOW_SHOWN, WINDOW_SHOW_TIME},
};
constexpr std::size_t NO_STAGE_YET = 0; // how many stages were reported, at the start
constexpr std::size_t DISPLAY_ANSWERED = 2;
constexpr std::size_t SHOWN = std::size(STAGES);
static_assert(STAGES[DISPLAY_ANSWERED - 1].stage == DISPLAY_ANSWERS);

std::string findModule()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == sizeof path) {
        return "";
    }
    for (const std::string& candidate :
         moduleCandidates(std::string(path, static_cast<std::size_t>(length)))) {
        if (access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// Starts reading the font configuration on a thread of its own, which the caller joins; none
// where fontconfig is not installed. Qt reads it the first time it measures text, and reading
// it (its files and the font caches) needs neither Qt nor the display, so it can be done while
// Qt's libraries load. fontconfig is found by the name Qt's libraries are linked to, and so
// in the same place as theirs.
std::thread startReadingFontConfiguration()
{
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    using Init = int (*)();
    const auto init =
        fontconfig == nullptr ? nullptr : reinterpret_cast<Init>(dlsym(fontconfig, "FcInit"));
    try {
        return init == nullptr ? std::thread() : std::thread(init);
    } catch (const std::system_error&) {
        return std::thread(); // no thread to spare: Qt reads it itself
    }
}

// Raises the soft limit on descriptors to FEWEST_DESCRIPTORS where it is lower and the hard
// limit allows it; returns whether the process may then open that many.
bool roomForDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    if (limit.rlim_cur >= FEWEST_DESCRIPTORS) {
        return true;
    }
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, FEWEST_DESCRIPTORS);
    return limit.rlim_cur >= FEWEST_DESCRIPTORS && setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The window process: loads the module and shows the box. It ends with the program, writes
// nothing to the terminal (neither Qt's notices nor a display server's raw messages), and
// leaves no core file when it crashes. Its exit status says nothing: its reports do.
[[noreturn]] void runWindowProcess(pid_t program, const std::string& module, const char* text,
                                   const char* caption, unsigned style, int reportFd)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != program) {
        _exit(1); // the program ended before the line above took effect
    }
    signal(SIGPIPE, SIG_IGN); // a display that hangs up is an error to handle, not a death
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0 || dup2(nowhere, STDERR_FILENO) < 0) {
        _exit(1); // what Qt and the display say would reach the terminal
    }
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    if (!roomForDescriptors()) {
        _exit(1); // no stage reported: the terminal box, at once
    }

    std::thread fontConfiguration = startReadingFontConfiguration();
    // The module stays loaded: Qt cannot be unloaded safely once it has run.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Before the module sets environment variables and Qt the locale, which fontconfig reads
    // as it loads.
    if (fontConfiguration.joinable()) {
        fontConfiguration.join();
    }
    const auto show = handle == nullptr
                          ? nullptr
                          : reinterpret_cast<WindowedBoxEntry>(dlsym(handle, WINDOWED_BOX_ENTRY));
    if (show == nullptr) {
        _exit(1);
    }
    writeReport(reportFd, MODULE_LOADED);
    show(text, caption, style, reportFd);
    _exit(0);
}

// What the report pipe says next.
struct Report {
    enum Kind { STAGE, ENDED, TIMED_OUT } kind; // ENDED: the pipe is closed, or cannot be read
    char stage = 0;                             // with STAGE
};

// Reads the next report from the pipe, waiting at most `time`, or for as long as it takes
// when there is no limit.
Report nextReport(int reportFd, std::optional<milliseconds> time)
{
    const auto deadline = std::chrono::steady_clock::now() + time.value_or(milliseconds(0));
    for (;;) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{reportFd, POLLIN, 0};
        const int polled =
            poll(&ready, 1, time ? static_cast<int>(std::max(left.count(), 0L)) : -1);
        if (polled == 0) {
            return {Report::TIMED_OUT};
        }
        char stage = 0;
        const ssize_t count = polled > 0 ? read(reportFd, &stage, 1) : -1;
        if (count == 1) {
            return {Report::STAGE, stage};
        }
        if (count == 0 || errno != EINTR) {
            return {Report::ENDED};
        }
    }
}

// Reads the window process's reports until they come to an end: the stages in order, each
// within its time, counted in `reached`, until the box's end is reported or the pipe ends.
ReportsEnd followReports(int reportFd, std::size_t& reached)
{
    for (;;) {
        const Report report = nextReport(
            reportFd, reached < SHOWN ? std::optional(STAGES[reached].time) : std::nullopt);
        if (report.kind == Report::TIMED_OUT) {
            return ReportsEnd::TIMED_OUT;
        }
        if (report.kind == Report::ENDED) {
            return ReportsEnd::CLOSED;
        }
        if (report.stage == DISMISSED) {
            return ReportsEnd::DISMISSED;
        }
        if (report.stage == DISPLAY_BUSY) {
            return ReportsEnd::DISPLAY_BUSY;
        }
        reached = stagesAfter(reached, report.stage);
    }
}

// Opens the pipe the window process reports on, both ends above the standard streams, so that
// the window process's redirection of its standard output and error can never close it.
bool openReportPipe(int report[2])
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    for (int k = 0; k < 2; k++) {
        report[k] = fcntl(ends[k], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(ends[k]);
    }
    if (report[0] >= 0 && report[1] >= 0) {
        return true;
    }
    for (const int end : {report[0], report[1]}) {
        if (end >= 0) {
            close(end);
        }
    }
    return false;
}

// Starts one window process and follows it through its stages until it has ended.
WindowOutcome showInWindowProcess(const std::string& module, const char* text, const char* caption,
                                  unsigned style)
{
    int pipeEnds[2];
    if (!openReportPipe(pipeEnds)) {
        return WindowOutcome::NO_WINDOW;
    }
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t program = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        runWindowProcess(program, module, text, caption, style, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return WindowOutcome::NO_WINDOW;
    }

    std::size_t reached = NO_STAGE_YET;
    const ReportsEnd end = followReports(pipeEnds[0], reached);
    close(pipeEnds[0]);
    // A window process that has said all it will (or missed its time, or lost its pipe) is
    // ended, so that the wait never hangs.
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return windowOutcome(reached, end);
}

} // namespace

std::size_t stagesAfter(std::size_t reached, char report)
{
    return reached < SHOWN && report == STAGES[reached].stage ? reached + 1 : reached;
}

WindowOutcome windowOutcome(std::size_t stagesReached, ReportsEnd end)
{
    if (end == ReportsEnd::DISMISSED) {
        return WindowOutcome::DISMISSED;
    }
    if (stagesReached >= SHOWN) {
        return WindowOutcome::LOST_AFTER_SHOWN;
    }
    // A busy display may take the window a moment later, and Qt that ended once the display
    // had answered may do better again; a window process that hung would hang again.
    if (end == ReportsEnd::DISPLAY_BUSY ||
        (end == ReportsEnd::CLOSED && stagesReached == DISPLAY_ANSWERED)) {
        return WindowOutcome::TRY_AGAIN;
    }
    return WindowOutcome::NO_WINDOW;
}

std::vector<std::string> moduleCandidates(const std::string& executable)
{
    // Absolute paths only: a bare name would let the library search path (and through an
    // empty LD_LIBRARY_PATH entry, the working folder) pick what is loaded.
    if (executable.empty() || executable[0] != '/') {
        return {};
    }
    const std::string folder = executable.substr(0, executable.rfind('/') + 1); // "/" for /qotd
    return {folder + WINDOWED_BOX_MODULE,
            folder + "../" QOTD_MODULE_FOLDER "/" + WINDOWED_BOX_MODULE};
}

namespace {

// Shows the box in a desktop window and waits until it is dismissed. Returns false, having
// shown nothing, when there is no display, it does not answer, or the window cannot be
// brought up. Once the window has been shown, losing it other than by its dismissal ends the
// program with 1.
bool showWindowedBox(const char* text, const char* caption, unsigned style)
{
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        return false;
    }
    const std::string module = findModule();
    if (module.empty()) {
        return false;
    }
    std::optional<std::chrono::steady_clock::time_point> giveUpAt;
    for (int retries = 0;; retries++) {
        const WindowOutcome outcome = showInWindowProcess(module, text, caption, style);
        if (outcome == WindowOutcome::LOST_AFTER_SHOWN) {
            std::exit(1); // the box went away without being dismissed: the run cannot go on
        }
        if (outcome != WindowOutcome::TRY_AGAIN) {
            return outcome == WindowOutcome::DISMISSED;
        }
        const auto now = std::chrono::steady_clock::now();
        giveUpAt = giveUpAt.value_or(now + RETRY_TIME);
        if (now >= *giveUpAt && retries >= FEWEST_RETRIES) {
            return false;
        }
        std::this_thread::sleep_for(BETWEEN_STARTS);
    }
}

} // namespace

void showPlatformBox(const char* text, const char* caption, unsigned style)
{
    if (!showWindowedBox(text, caption, style)) {
        showTerminalBox(text, caption, style);
    }
}

} // namespace platform
