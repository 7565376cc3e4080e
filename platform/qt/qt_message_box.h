// The windowed message box: a small Qt dialog of our own, built from public widgets only.
#pragma once

#include <QDialog>
#include <QString>

namespace platform {

/// The text as the box draws it: each line without the spaces that pad it at either end
/// (the window centres each line itself, in a proportional font), and without the final
/// line feed.
QString drawnText(const QString& text);

/// What Ctrl+C copies, laid out as a Windows message box copies itself: dashed lines around
/// the caption, the text and the button.
QString copiedText(const QString& caption, const QString& drawn);

/// A modal box with `text` as plain text under `caption`, the style's critical icon for
/// MB_ICONHAND and none otherwise, and one OK button. A quotation is centred line by line;
/// an error's text sits left-aligned beside its icon. Return, Space, Escape and closing the
/// window all dismiss it; Ctrl+C copies it. A QApplication must exist.
class MessageDialog : public QDialog {
  public:
    MessageDialog(const QString& text, const QString& caption, unsigned style);
};

} // namespace platform
