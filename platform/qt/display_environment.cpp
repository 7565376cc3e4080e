// The environment the window process gives Qt: which display platform it uses, which session
// bus it may use, and which runtime folder, each checked before Qt gets it, so that Qt never
// waits for ever on a display or a bus that does not answer.
#include "display_environment.h"
#include "environment.h"
#include "windowed_box.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// How long the session bus may take to answer a new connection before it is passed over.
constexpr std::chrono::milliseconds BUS_ANSWER_TIME{500};

// What a Wayland compositor said to a first connection.
enum class Wayland {
    NONE,             // there is none, or it hung up before it answered
    DRAWS_TITLE_BARS, // it answered, and draws windows' title bars itself (xdg-decoration)
    ANSWERS,          // it answered, and leaves title bars to the client
};

// Lists the compositor's globals and waits for the reply to a sync request that follows
// them: only a compositor that answers gets a window, since one that merely accepts
// connections would leave Qt waiting for ever. The wait has no limit of its own: the program
// gives the window process a time to report that a display answered, and ends it when that
// runs out.
Wayland askCompositor(wl_display* display)
{
    struct Answer {
        bool answered = false;
        bool drawsTitleBars = false;
    } answer;
    static const wl_registry_listener globals = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
                static_cast<Answer*>(data)->drawsTitleBars = true;
            }
        },
        [](void*, wl_registry*, uint32_t) {}};
    static const wl_callback_listener done = {
        [](void* data, wl_callback*, uint32_t) { static_cast<Answer*>(data)->answered = true; }};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &globals, &answer);
    wl_callback* sync = wl_display_sync(display); // answered after every global is listed
    wl_callback_add_listener(sync, &done, &answer);
    while (!answer.answered && wl_display_flush(display) >= 0) {
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                break;
            }
            continue;
        }
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&ready, 1, -1) <= 0) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            break;
        }
    }
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    if (!answer.answered) {
        return Wayland::NONE;
    }
    return answer.drawsTitleBars ? Wayland::DRAWS_TITLE_BARS : Wayland::ANSWERS;
}

Wayland waylandDisplay()
{
    if (!isSet("WAYLAND_DISPLAY")) {
        return Wayland::NONE;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return Wayland::NONE;
    }
    const Wayland answer = askCompositor(display);
    wl_display_disconnect(display);
    return answer;
}

// What an X server said to a first connection.
struct X11 {
    enum {
        ANSWERS, // it answered, and has the screen that DISPLAY names
        NONE,    // there is none, it refused the client (saying why), or it has no such screen
        DROPPED, // it dropped the connection before it said anything, as a server swamped by
                 // many clients starting at once does to some of them (EAGAIN, ECONNRESET, EPIPE)
    } answer;
    std::unique_ptr<xcb_connection_t, X11Disconnect> connection = nullptr; // kept where it answered
};

// Connects once to the X server that DISPLAY names. libxcb reports a refusal and a dropped
// connection alike (XCB_CONN_ERROR): only the reason it writes to standard error tells them
// apart, and that is caught here. Without a place to catch it, no failure counts as dropped.
X11 x11Display()
{
    if (!isSet("DISPLAY")) {
        return {X11::NONE};
    }
    const int reasons = memfd_create("x11-refusal", MFD_CLOEXEC);
    const int standardError = dup(STDERR_FILENO);
    const bool catching = reasons >= 0 && standardError >= 0 && dup2(reasons, STDERR_FILENO) >= 0;
    errno = 0;
    int screen = 0;
    std::unique_ptr<xcb_connection_t, X11Disconnect> connection(xcb_connect(nullptr, &screen));
    const bool dropped = catching && (errno == EAGAIN || errno == ECONNRESET || errno == EPIPE);
    if (standardError >= 0) {
        dup2(standardError, STDERR_FILENO);
        close(standardError);
    }
    const bool refused = catching && lseek(reasons, 0, SEEK_END) > 0;
    if (reasons >= 0) {
        close(reasons);
    }
    const bool connected = xcb_connection_has_error(connection.get()) == 0;
    if (connected && screen < xcb_setup_roots_length(xcb_get_setup(connection.get()))) {
        return {X11::ANSWERS, std::move(connection)};
    }
    return {!connected && !refused && dropped ? X11::DROPPED : X11::NONE};
}

bool waylandPluginInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return platforms.exists("libqwayland-generic.so");
}

// The platform the user chose in QT_QPA_PLATFORM (the first name in its list, separated by
// ";", without the options after ":"), if it is one that shows a window on the user's display.
QByteArray chosenDisplayPlatform()
{
    for (const QByteArray& entry : qgetenv("QT_QPA_PLATFORM").split(';')) {
        const QByteArray name = entry.split(':').front().trimmed();
        if (name == "xcb" || name.startsWith("wayland")) {
            return name;
        }
    }
    return {};
}

// The Unix socket named by the bus address `address`: a path, or an abstract name after a
// NUL. Empty for any other kind of address.
std::string unixSocketOf(const QByteArray& address)
{
    if (!address.startsWith("unix:")) {
        return "";
    }
    for (const QByteArray& pair : address.mid(5).split(',')) {
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
        if (pair.startsWith("path=")) {
            return value.toStdString();
        }
        if (pair.startsWith("abstract=")) {
            return '\0' + value.toStdString();
        }
    }
    return "";
}

// Whether the bus at the Unix socket `name` is the user's own and answers a new connection's
// first words in time: a NUL and an AUTH with no mechanism, to which a bus replies with the
// mechanisms it offers. A socket of another user's is sent nothing.
bool ownBusAnswers(const std::string& name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.empty() || name.size() >= sizeof address.sun_path) {
        return false;
    }
    name.copy(address.sun_path, name.size());
    // A path is counted with its terminating NUL, an abstract name without one.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                               (name[0] == '\0' ? 0 : 1));
    static const char hello[] = "\0AUTH\r\n";
    constexpr auto helloSize = static_cast<ssize_t>(sizeof hello - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool answers = false;
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peer.uid == getuid() &&
        send(fd, hello, helloSize, MSG_NOSIGNAL) == helloSize) {
        pollfd reply{fd, POLLIN, 0};
        char byte = 0;
        answers = poll(&reply, 1, static_cast<int>(BUS_ANSWER_TIME.count())) == 1 &&
                  recv(fd, &byte, 1, 0) == 1;
    }
    close(fd);
    return answers;
}

} // namespace

// Picks the platform Qt is to use: one that shows the box on the user's display, or of those
// the one the user chose. Wayland where the compositor draws the title bar; where it leaves
// that to the client (GNOME, weston), the desktop's X server if it has one, whose window
// manager frames the box as it frames the desktop's own dialogs and centres it, where Qt
// would draw a title bar of its own with buttons a message box has no use for; else Wayland
// all the same, else X11. Any other platform would show the box where nobody sees it
// (offscreen, minimal) or open a socket for it (vnc).
DisplayPlatform chooseDisplayPlatform()
{
    const QByteArray chosen = chosenDisplayPlatform();
    std::optional<X11> x11;
    if (chosen == "xcb" && (x11 = x11Display())->answer == X11::ANSWERS) {
        return {chosen, false, std::move(x11->connection)};
    }
    const Wayland wayland = waylandPluginInstalled() ? waylandDisplay() : Wayland::NONE;
    const QByteArray waylandName = chosen.startsWith("wayland") ? chosen : "wayland";
    if (wayland == Wayland::DRAWS_TITLE_BARS ||
        (wayland == Wayland::ANSWERS && !chosen.isEmpty())) {
        return {waylandName};
    }
    if (!x11) {
        x11 = x11Display();
    }
    if (x11->answer == X11::ANSWERS) {
        return {"xcb", false, std::move(x11->connection)};
    }
    return wayland == Wayland::ANSWERS ? DisplayPlatform{waylandName}
                                       : DisplayPlatform{"", x11->answer == X11::DROPPED};
}

// The session bus for the box's accessibility: the first the environment names, else the one
// at the standard place under XDG_RUNTIME_DIR; none when there is neither, when it is not a
// Unix socket of the user's own, or when it does not answer, so that the box never waits for
// it and runs nothing for it. (Other addresses run a program, unixexec:, or reach other
// machines, tcp:; with no address at all, libdbus would start a bus by running dbus-launch
// from PATH.)
void chooseSessionBus()
{
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS").split(';').front();
    if (address.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        address = runtime.isEmpty()
                      ? QByteArray()
                      : "unix:path=" + (runtime + "/bus").toPercentEncoding("/-_.*", "~");
    }
    if (!ownBusAnswers(unixSocketOf(address))) {
        address = "disabled:";
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

// XDG_RUNTIME_DIR as the XDG base-directory rules have it: a relative path is no runtime
// folder, and is treated as unset.
void ignoreRelativeRuntimeFolder()
{
    if (!qgetenv("XDG_RUNTIME_DIR").startsWith('/')) {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

} // namespace platform
