// The windowed box module: checks that a display answers, starts Qt on it and shows the box,
// reporting each stage to the program. It runs in a process of its own, which the program
// starts for the box, so the program itself never loads Qt.
#include "qt_message_box.h"
#include "windowed_box.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QMargins>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <type_traits>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

// Whether the environment variable `name` (DISPLAY, WAYLAND_DISPLAY) is set and not empty.
bool isSet(const char* name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

// How often, a millisecond apart, the window manager is asked for the frame it draws.
constexpr int FRAME_EXTENTS_ATTEMPTS = 100;
// The size of the icon the window is shown with; every other size follows its first frame.
constexpr int TITLE_BAR_ICON_SIZE = 32;
// How long the session bus may take to answer a new connection before it is passed over.
constexpr std::chrono::milliseconds BUS_ANSWER_TIME{500};

// Sends a sync request and waits for its reply: only a compositor that answers gets a window,
// since one that merely accepts connections would leave Qt waiting for ever.
bool answersRoundTrip(wl_display* display)
{
    bool answered = false;
    static const wl_callback_listener done = {
        [](void* flag, wl_callback*, uint32_t) { *static_cast<bool*>(flag) = true; }};
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &done, &answered);
    const auto deadline = std::chrono::steady_clock::now() + platform::DISPLAY_ANSWER_TIME;
    while (!answered && wl_display_flush(display) >= 0) {
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                break;
            }
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            break;
        }
    }
    wl_callback_destroy(sync);
    return answered;
}

bool waylandAnswers()
{
    if (!isSet("WAYLAND_DISPLAY")) {
        return false;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return false;
    }
    const bool answers = answersRoundTrip(display);
    wl_display_disconnect(display);
    return answers;
}

// What an X server said to a first connection.
enum class X11 {
    ANSWERS, // it answered, and has the screen that DISPLAY names
    NONE,    // there is none, it refused the client (saying why), or it has no such screen
    DROPPED, // it dropped the connection before it said anything, as a server swamped by
             // many clients starting at once does to some of them (EAGAIN, ECONNRESET, EPIPE)
};

// Connects once to the X server that DISPLAY names. libxcb reports a refusal and a dropped
// connection alike (XCB_CONN_ERROR): only the reason it writes to standard error tells them
// apart, and that is caught here. Without a place to catch it, no failure counts as dropped.
X11 x11Display()
{
    if (!isSet("DISPLAY")) {
        return X11::NONE;
    }
    const int reasons = memfd_create("x11-refusal", MFD_CLOEXEC);
    const int standardError = dup(STDERR_FILENO);
    const bool catching = reasons >= 0 && standardError >= 0 && dup2(reasons, STDERR_FILENO) >= 0;
    errno = 0;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    const bool dropped = catching && (errno == EAGAIN || errno == ECONNRESET || errno == EPIPE);
    if (standardError >= 0) {
        dup2(standardError, STDERR_FILENO);
        close(standardError);
    }
    const bool refused = catching && lseek(reasons, 0, SEEK_END) > 0;
    if (reasons >= 0) {
        close(reasons);
    }
    const bool connected = xcb_connection_has_error(connection) == 0;
    const bool answers = connected && screen < xcb_setup_roots_length(xcb_get_setup(connection));
    xcb_disconnect(connection);
    if (answers) {
        return X11::ANSWERS;
    }
    return !connected && !refused && dropped ? X11::DROPPED : X11::NONE;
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

// The platform Qt is to use, and whether another start may find a display that a first
// connection found too busy.
struct Platform {
    QByteArray name; // empty when no display answers, since Qt would abort
    bool tryAgain = false;
};

// Picks the platform Qt is to use: one that shows the box on the user's display, Wayland
// where it answers and Qt can speak it, else X11, or of those the one the user chose. Any
// other platform would show the box where nobody sees it (offscreen, minimal) or open a
// socket for it (vnc).
Platform choosePlatform()
{
    const QByteArray chosen = chosenDisplayPlatform();
    std::optional<X11> x11;
    if (chosen == "xcb" && (x11 = x11Display()) == X11::ANSWERS) {
        return {chosen};
    }
    if (waylandAnswers() && waylandPluginInstalled()) {
        return {chosen.startsWith("wayland") ? chosen : "wayland"};
    }
    if (!x11) {
        x11 = x11Display();
    }
    return *x11 == X11::ANSWERS ? Platform{"xcb"} : Platform{"", *x11 == X11::DROPPED};
}

// The Unix socket named by the first of the bus addresses in `addresses`: a path, or an
// abstract name after a NUL. Empty for any other kind of address.
std::string unixSocketOf(const QByteArray& addresses)
{
    const QByteArray address = addresses.split(';').front();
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

// Whether the bus at the Unix socket `name` answers a new connection's first words in time: a
// NUL and an AUTH with no mechanism, to which a bus replies with the mechanisms it offers.
bool busAnswers(const std::string& name)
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
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        send(fd, hello, helloSize, MSG_NOSIGNAL) == helloSize) {
        pollfd reply{fd, POLLIN, 0};
        char byte = 0;
        answers = poll(&reply, 1, static_cast<int>(BUS_ANSWER_TIME.count())) == 1 &&
                  recv(fd, &byte, 1, 0) == 1;
    }
    close(fd);
    return answers;
}

// The session bus for the box's accessibility: the one the environment names, else the one
// at the standard place under XDG_RUNTIME_DIR; none when there is neither, or when it does not
// answer, so that the box never waits for it. (With no address at all, libdbus would start a
// bus by running dbus-launch from PATH: the box runs no other program.)
void chooseSessionBus()
{
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        address = runtime.isEmpty()
                      ? QByteArray("disabled:")
                      : "unix:path=" + (runtime + "/bus").toPercentEncoding("/-_.*", "~");
    }
    const std::string socketName = unixSocketOf(address);
    if (!socketName.empty() && !busAnswers(socketName)) {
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

// The program's icon at the sizes the build renders it at (a folder each) up to `largest`
// pixels, for title bars, task bars and switchers at any scale.
QIcon windowIcon(int largest)
{
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/qotd/icons")).entryList()) {
        if (size.toInt() <= largest) {
            icon.addFile(":/qotd/icons/" + size + "/qotd.png", QSize(size.toInt(), size.toInt()));
        }
    }
    return icon;
}

// Follows the box's window: reports once its first frame has been drawn and has reached the
// display, and dismisses the box when another client destroys the window, as closing it
// would. (A window that is only unmapped, when it is minimised, still exists.)
class WindowWatch : public QObject {
  public:
    WindowWatch(QDialog& dialog, int reportFd) : dialog_(dialog), reportFd_(reportFd)
    {
        dialog_.windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Expose) {
            return false;
        }
        if (dialog_.windowHandle()->isExposed()) {
            if (!exposed_) {
                // The window draws its first frame as this event is handled; the report
                // follows it.
                exposed_ = true;
                QTimer::singleShot(0, this, [this] { reportShown(); });
            }
        } else if (shown_ && destroyedByAnotherClient()) {
            dialog_.reject();
        }
        return false;
    }

  private:
    void reportShown()
    {
        // A round trip to an X server: the frame sent before it has been drawn.
        if (const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* connection = x11->connection();
            std::free(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        shown_ = true;
        platform::reportStage(reportFd_, platform::WINDOW_SHOWN);
        QApplication::setWindowIcon(windowIcon(INT_MAX));
    }

    bool destroyedByAnotherClient() const
    {
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr) {
            return false;
        }
        xcb_connection_t* connection = x11->connection();
        const auto cookie = xcb_get_window_attributes(
            connection, static_cast<xcb_window_t>(dialog_.windowHandle()->winId()));
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_window_attributes_reply(connection, cookie, &error));
        const bool gone = error != nullptr && error->error_code == XCB_WINDOW;
        std::free(error);
        return gone;
    }

    QDialog& dialog_;
    const int reportFd_;
    bool exposed_ = false;
    bool shown_ = false;
};

// The X11 atom named `name`.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
    std::free(reply);
    return value;
}

// The 32-bit values of `window`'s property `property` (atoms or cardinals).
std::vector<uint32_t> property(xcb_connection_t* connection, xcb_window_t window,
                               xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 1024),
        nullptr);
    std::vector<uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The frame an X11 window manager will draw around `window`, asked for before the window is
// mapped (_NET_REQUEST_FRAME_EXTENTS); none where there is no window manager that tells.
QMargins frameExtents(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<uint32_t> supported =
        property(connection, root, atom(connection, "_NET_SUPPORTED"));
    if (std::find(supported.begin(), supported.end(), request) == supported.end()) {
        return {};
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    for (int attempt = 0; attempt < FRAME_EXTENTS_ATTEMPTS; attempt++) {
        const std::vector<uint32_t> frame = property(connection, window, extents);
        if (frame.size() == 4) { // left, right, top, bottom
            return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                            static_cast<int>(frame[1]), static_cast<int>(frame[3]));
        }
        usleep(1000);
    }
    return {};
}

// Centres the box on its screen together with its frame, and never lets the frame start above
// the screen's top. Qt would centre it by a guess at the frame; on Wayland the compositor
// places windows itself.
void centreWithFrame(QDialog& dialog)
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return;
    }
    const QMargins frame =
        frameExtents(x11->connection(), static_cast<xcb_window_t>(dialog.winId()));
    dialog.adjustSize();
    const QRect area = dialog.screen()->availableGeometry();
    QRect framed = QRect(QPoint(), dialog.size()).marginsAdded(frame);
    framed.moveCenter(area.center());
    framed.moveTop(std::max(framed.top(), area.top()));
    dialog.setGeometry(framed.marginsRemoved(frame));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
qotd_show_windowed_box(const char* text, const char* caption, unsigned style, int reportFd)
{
    ignoreRelativeRuntimeFolder();
    const Platform chosen = choosePlatform();
    if (chosen.name.isEmpty()) {
        return chosen.tryAgain ? -1 : 0;
    }
    platform::reportStage(reportFd, platform::DISPLAY_ANSWERS);
    qputenv("QT_QPA_PLATFORM", chosen.name);
    chooseSessionBus();

    // Qt is never torn down: the window process ends at once when the box is dismissed, and
    // tearing Qt down can hang (its Wayland display waits for an event thread that may be
    // blocked). Qt keeps argc and argv for as long as the application lives.
    struct Arguments {
        int argc = 1;
        char name[5] = "qotd";
        char* argv[2] = {name, nullptr};
    };
    auto* arguments = new Arguments;
    new QApplication(arguments->argc, arguments->argv);
    // The title bar's size comes with the window; the larger ones, which take longer to
    // decode and send than the rest of the box, once its first frame is up.
    QApplication::setWindowIcon(windowIcon(TITLE_BAR_ICON_SIZE));
    // On Wayland the compositor takes the icon from the desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("qotd"));
    platform::MessageDialog dialog(QString::fromUtf8(text), QString::fromUtf8(caption), style);
    dialog.winId(); // creates the window, so that its events can be followed from the start
    centreWithFrame(dialog);
    WindowWatch watch(dialog, reportFd);
    dialog.exec();
    return 1;
}

// The loader calls this function through the type it declares.
static_assert(std::is_same_v<decltype(&qotd_show_windowed_box), platform::WindowedBoxEntry>);
