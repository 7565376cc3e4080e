// The environment the window process gives Qt, checked before Qt starts: the display platform,
// the session bus and the runtime folder.
#pragma once

#include <QByteArray>
#include <memory>
#include <xcb/xcb.h>

namespace platform {

/// Closes an X11 connection.
struct X11Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

/// The platform Qt is to use, and whether another start may find a display that a first
/// connection found too busy.
struct DisplayPlatform {
    QByteArray name; // empty when no display answers, since Qt would abort
    bool tryAgain = false;
    /// For X11, the connection that found the server answering, to be closed once Qt has its
    /// own: a server that loses its last client resets itself (Xvfb, as under xvfb-run), and
    /// Qt's connection would wait for that.
    std::unique_ptr<xcb_connection_t, X11Disconnect> x11Connection = nullptr;
};

/// Picks the platform Qt is to use: one that shows the box on the user's display, Wayland
/// where it answers and Qt can speak it, else X11, or of those the one the user chose in
/// QT_QPA_PLATFORM.
DisplayPlatform chooseDisplayPlatform();

/// Sets DBUS_SESSION_BUS_ADDRESS to the session bus the box's accessibility may use, or to
/// none when there is no bus, when it is not a Unix socket of the user's own, or when it does
/// not answer.
void chooseSessionBus();

/// Treats a relative XDG_RUNTIME_DIR as unset, as the XDG base-directory rules do.
void ignoreRelativeRuntimeFolder();

} // namespace platform
