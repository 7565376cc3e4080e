// The windowed box module: readies Qt's environment (display_environment), starts Qt on the
// display that answered and shows the box, centred with its frame, reporting each stage to
// the program. It runs in a process of its own, which the program
// starts for the box, so the program itself never loads Qt.
#include "color_scheme.h"
#include "display_environment.h"
#include "qt_message_box.h"
#include "windowed_box.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QMargins>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// How often, and how far apart, the box looks for the frame it asked the window manager for.
// The box is not shown until the answer has come, so it looks at short steps; once every
// attempt has gone unanswered, it is shown without it.
constexpr int FRAME_EXTENTS_ATTEMPTS = 1000;
constexpr useconds_t FRAME_EXTENTS_INTERVAL_US = 100;
// The fields of an X11 window's WM_HINTS, and the flag among them that asks for the user's
// attention (ICCCM 4.1.2.4).
constexpr std::size_t WM_HINTS_FIELDS = 9;
constexpr uint32_t URGENCY_HINT = 1U << 8;

// The program's icon at the sizes the build renders it at (a folder each), for title bars,
// task bars and switchers at any scale.
QIcon windowIcon()
{
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/qotd/icons")).entryList()) {
        icon.addFile(":/qotd/icons/" + size + "/qotd.png", QSize(size.toInt(), size.toInt()));
    }
    return icon;
}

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
std::vector<uint32_t> windowProperty(xcb_connection_t* connection, xcb_window_t window,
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

// The frame the X11 window manager draws around `window`, as it has told it
// (_NET_FRAME_EXTENTS); nothing while it has not.
std::optional<QMargins> toldFrame(xcb_connection_t* connection, xcb_window_t window)
{
    const std::vector<uint32_t> frame =
        windowProperty(connection, window, atom(connection, "_NET_FRAME_EXTENTS"));
    if (frame.size() != 4) { // left, right, top, bottom
        return std::nullopt;
    }
    return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                    static_cast<int>(frame[1]), static_cast<int>(frame[3]));
}

// Asks the X11 window manager for the frame it will draw around `window` before the window is
// mapped (_NET_REQUEST_FRAME_EXTENTS). Returns false, having asked nothing, where the window
// manager does not answer that.
bool askForFrame(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<uint32_t> supported =
        windowProperty(connection, root, atom(connection, "_NET_SUPPORTED"));
    if (std::find(supported.begin(), supported.end(), request) == supported.end()) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

// The frame the X11 window manager was asked for (askForFrame), once it tells it; nothing when
// it does not tell in time.
std::optional<QMargins> awaitedFrame(xcb_connection_t* connection, xcb_window_t window)
{
    for (int attempt = 0; attempt < FRAME_EXTENTS_ATTEMPTS; attempt++) {
        if (const std::optional<QMargins> frame = toldFrame(connection, window)) {
            return frame;
        }
        usleep(FRAME_EXTENTS_INTERVAL_US);
    }
    return std::nullopt;
}

// Centres the box on its screen together with `frame`, and never lets the frame start above
// the screen's top. Qt would centre it by a guess at the frame.
void centreWithFrame(QDialog& dialog, const QMargins& frame)
{
    dialog.adjustSize();
    const QRect area = dialog.screen()->availableGeometry();
    QRect framed = QRect(QPoint(), dialog.size()).marginsAdded(frame);
    framed.moveCenter(area.center());
    framed.moveTop(std::max(framed.top(), area.top()));
    dialog.setGeometry(framed.marginsRemoved(frame));
}

// Centres the box on X11 with the frame its window manager will draw, as far as it has told it
// before the window is shown, when it was asked (`frameAsked`). Returns false when it did not
// tell.
bool centreOnX11(QDialog& dialog, xcb_connection_t* connection, bool frameAsked)
{
    const std::optional<QMargins> frame =
        frameAsked ? awaitedFrame(connection, static_cast<xcb_window_t>(dialog.winId()))
                   : std::nullopt;
    centreWithFrame(dialog, frame.value_or(QMargins()));
    return frame.has_value();
}

// Follows what the X11 window manager says of the box's window. Where it could not tell the
// frame before the window was mapped (KWin), the box is centred again once, as the frame is
// first told. A box that came up as another window than the one the window manager made
// active (under GNOME's overview at login, where keys go to the overview's search) sets its
// ICCCM urgency hint, which the desktop shows the user (GNOME as a notice that the box "is
// ready", others as a task bar entry that stands out), and clears it once the box is made
// active. (Qt's own alert asks in a way GNOME passes over for a window it counts as in view,
// as in its overview; and Qt goes by the X input focus, which is the box's even there.)
class WindowManagerWatch : public QAbstractNativeEventFilter {
  public:
    WindowManagerWatch(QDialog& dialog, bool frameKnown)
        : dialog_(dialog),
          connection_(qApp->nativeInterface<QNativeInterface::QX11Application>()->connection()),
          root_(xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root),
          window_(static_cast<xcb_window_t>(dialog.winId())),
          frameExtents_(atom(connection_, "_NET_FRAME_EXTENTS")),
          activeWindow_(atom(connection_, "_NET_ACTIVE_WINDOW")), centred_(frameKnown)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowManagerWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    WindowManagerWatch(const WindowManagerWatch&) = delete;
    WindowManagerWatch& operator=(const WindowManagerWatch&) = delete;

    // Sets the urgency hint when the window manager tells which window is active, and it is
    // not the box.
    void askForAttentionUnlessActive()
    {
        const std::vector<uint32_t> supported =
            windowProperty(connection_, root_, atom(connection_, "_NET_SUPPORTED"));
        if (std::find(supported.begin(), supported.end(), activeWindow_) != supported.end() &&
            !isActive()) {
            setUrgent(true);
        }
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (!centred_ && change->window == window_ && change->atom == frameExtents_) {
            if (const std::optional<QMargins> frame = toldFrame(connection_, window_)) {
                centred_ = true;
                centreWithFrame(dialog_, *frame);
            }
        }
        if (urgent_ && change->window == root_ && change->atom == activeWindow_ && isActive()) {
            setUrgent(false);
        }
        return false;
    }

  private:
    // Whether the window manager names the box as the active window, in the property's first
    // value (xfwm4 writes a second, 0).
    bool isActive() const
    {
        const std::vector<uint32_t> active = windowProperty(connection_, root_, activeWindow_);
        return !active.empty() && active.front() == window_;
    }

    void setUrgent(bool urgent)
    {
        const std::vector<uint32_t> told = windowProperty(connection_, window_, XCB_ATOM_WM_HINTS);
        uint32_t hints[WM_HINTS_FIELDS] = {}; // the flags come first
        std::copy_n(told.begin(), std::min(told.size(), WM_HINTS_FIELDS), hints);
        hints[0] = urgent ? hints[0] | URGENCY_HINT : hints[0] & ~URGENCY_HINT;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS,
                            XCB_ATOM_WM_HINTS, 32, WM_HINTS_FIELDS, hints);
        xcb_flush(connection_);
        urgent_ = urgent;
    }

    QDialog& dialog_;
    xcb_connection_t* const connection_;
    const xcb_window_t root_;
    const xcb_window_t window_;
    const xcb_atom_t frameExtents_;
    const xcb_atom_t activeWindow_;
    bool centred_;
    bool urgent_ = false;
};

// Follows the box's window: reports once its first frame has been drawn and has reached the
// display, and dismisses the box when another client destroys the window, as closing it
// would. (A window that is only unmapped, when it is minimised, still exists.)
class WindowWatch : public QObject {
  public:
    // `windowManager`: what the X11 window manager says of the window; null on Wayland.
    WindowWatch(QDialog& dialog, int reportFd, WindowManagerWatch* windowManager)
        : dialog_(dialog), reportFd_(reportFd), windowManager_(windowManager)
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
        platform::writeReport(reportFd_, platform::WINDOW_SHOWN);
        // The icon follows the first frame, which need not wait for it: reading the icon has
        // Qt load its image format plugins (GIF, ICO, JPEG) and decode every size, and window
        // managers show an icon that comes a moment after the window.
        QApplication::setWindowIcon(windowIcon());
        if (windowManager_ != nullptr) {
            windowManager_->askForAttentionUnlessActive();
        }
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
    WindowManagerWatch* const windowManager_;
    bool exposed_ = false;
    bool shown_ = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) void
qotd_show_windowed_box(const char* text, const char* caption, unsigned style, int reportFd)
{
    platform::ignoreRelativeRuntimeFolder();
    platform::DisplayPlatform chosen = platform::chooseDisplayPlatform();
    if (chosen.name.isEmpty()) {
        if (chosen.tryAgain) {
            platform::writeReport(reportFd, platform::DISPLAY_BUSY);
        }
        return;
    }
    platform::writeReport(reportFd, platform::DISPLAY_ANSWERS);
    qputenv("QT_QPA_PLATFORM", chosen.name);
    platform::chooseSessionBus();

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
    chosen.x11Connection.reset(); // Qt is connected now
    // On Wayland the compositor takes the icon from the desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("qotd"));
    platform::installQtTranslations();
    platform::followGnomeColourScheme();
    // On X11 the window manager is asked for the frame it will draw as soon as the box's window
    // exists; it answers while the box is built. On Wayland the compositor places the box.
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    bool frameAsked = false;
    const auto askWindowManager = [&](QWidget& box) {
        frameAsked = askForFrame(x11->connection(), static_cast<xcb_window_t>(box.winId()));
    };
    platform::MessageDialog dialog(QString::fromUtf8(text), QString::fromUtf8(caption), style,
                                   x11 != nullptr ? askWindowManager
                                                  : platform::MessageDialog::WindowCreated());
    dialog.winId(); // creates the window, so that its events can be followed from the start
    std::optional<WindowManagerWatch> windowManager;
    if (x11 != nullptr) {
        windowManager.emplace(dialog, centreOnX11(dialog, x11->connection(), frameAsked));
    }
    WindowWatch watch(dialog, reportFd, windowManager ? &*windowManager : nullptr);
    dialog.run();
    platform::writeReport(reportFd, platform::DISMISSED);
}

// The loader calls this function through the type it declares.
static_assert(std::is_same_v<decltype(&qotd_show_windowed_box), platform::WindowedBoxEntry>);
