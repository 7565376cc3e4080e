// The windowed box module: checks that a display answers, starts Qt quietly on it, and
// shows the box. The program loads it with dlopen, so it never links Qt itself.
#include "qt_message_box.h"
#include "windowed_box.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QString>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <type_traits>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

using platform::isSet;

// libwayland's own complaints (no XDG_RUNTIME_DIR, say) would reach the terminal too.
void quietWaylandLog(const char*, va_list) {}

bool waylandAnswers()
{
    if (!isSet("WAYLAND_DISPLAY")) {
        return false;
    }
    wl_log_set_handler_client(quietWaylandLog);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return false;
    }
    wl_display_disconnect(display);
    return true;
}

// Whether the X server answers. A server swamped by many clients starting at once drops
// some of them (EAGAIN, ECONNRESET) for a moment; those are tried again, while a display
// with no server behind it (ENOENT, ECONNREFUSED) is given up at once.
bool x11Answers()
{
    if (!isSet("DISPLAY")) {
        return false;
    }
    for (int attempt = 0; attempt < 40; attempt++) {
        errno = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const bool answers = xcb_connection_has_error(connection) == 0;
        const bool transient = errno == EAGAIN || errno == ECONNRESET;
        xcb_disconnect(connection);
        if (answers || !transient) {
            return answers;
        }
        usleep(50000);
    }
    return false;
}

bool waylandPluginInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return platforms.exists("libqwayland-generic.so");
}

// Picks the platform Qt is to use: Wayland where it answers and Qt can speak it, else X11;
// a platform the user chose stands. Empty when no display answers, since Qt would abort.
QByteArray choosePlatform()
{
    const bool wayland = waylandAnswers() && waylandPluginInstalled();
    if (!wayland && !x11Answers()) {
        return {};
    }
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return qgetenv("QT_QPA_PLATFORM");
    }
    return wayland ? "wayland" : "xcb";
}

// Qt's diagnostics (such as the XDG_RUNTIME_DIR notice) would spoil the terminal the
// program was started from; the box is all the program shows. A fatal error, such as
// the display going away, ends the program at once with 1 instead of a core dump.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtFatalMsg) {
        _exit(1);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
qotd_show_windowed_box(const char* text, const char* caption, unsigned style)
{
    const QByteArray platformName = choosePlatform();
    if (platformName.isEmpty()) {
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", platformName);
    qInstallMessageHandler(quietMessages);

    // The application lives only as long as its one box, as it would in main: left to the
    // exit handlers, it would be torn down after the parts of Qt it needs.
    int argc = 1;
    char name[] = "qotd";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(":/qotd/qotd.ico"));
    platform::showQtMessageBox(QString::fromUtf8(text), QString::fromUtf8(caption), style);
    return 1;
}

// The loader calls this function through the type it declares.
static_assert(std::is_same_v<decltype(&qotd_show_windowed_box), platform::WindowedBoxEntry>);
