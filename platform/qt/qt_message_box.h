// The windowed message box as a Qt widget.
#pragma once

class QString;

namespace platform {

/// Shows a modal QMessageBox with `text` as plain text under `caption`, with the stop-sign
/// icon for MB_ICONHAND and none otherwise, and one OK button; returns once it is dismissed.
/// A QApplication must exist.
void showQtMessageBox(const QString& text, const QString& caption, unsigned style);

} // namespace platform
