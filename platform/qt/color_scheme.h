// The colours the user chose for the desktop, where Qt does not follow them itself: GNOME's
// dark style, which GNOME 43 gives its programs through the desktop's settings portal.
#pragma once

#include <QDBusConnection>
#include <QPalette>
#include <optional>

namespace platform {

/// Whether the desktop's settings portal on `bus` says that the user prefers dark programs
/// (org.freedesktop.appearance color-scheme 1), or nothing when no portal answers in time. A
/// portal that is not running is not started.
std::optional<bool> portalPrefersDark(const QDBusConnection& bus);

/// Qt's palette made dark as GNOME's Adwaita dark style is (the colours of its GTK 3 theme,
/// in which mutter draws the title bar of an X11 window), for a box that must match it.
QPalette adwaitaDarkPalette();

/// On GNOME, when the user prefers dark programs and the palette Qt chose is light (no GTK
/// platform theme followed it), gives the application the dark palette.
void followGnomeColourScheme();

} // namespace platform
