// The windowed message box: a small Qt dialog of our own, built from public widgets only.
#pragma once

#include "windowed_box.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>

class QFont;
class QLabel;
class QPushButton;
class QScrollArea;
class QTranslator;

namespace platform {

/// A box with `text` as plain text under `caption`, the style's critical icon for
/// MB_ICONHAND and none otherwise, and one OK button. A quotation is set for reading: each
/// line centred, wrapped at a comfortable measure into lines of about equal length; an
/// error's text sits left-aligned beside its icon. The text can be selected and copied.
/// Return, Enter, Space, Escape and closing the window dismiss it, except that keys and
/// clicks on OK do nothing, and OK is drawn disabled, until it has been shown and no key has
/// been pressed for GUARD_MS (the guard). A QApplication must exist.
class MessageDialog : public QDialog {
  public:
    /// Called with the box as soon as its native window exists, before its text is measured
    /// and laid out: what is asked of the display then is answered meanwhile.
    using WindowCreated = std::function<void(QWidget& box)>;

    /// `windowCreated`, when given, has the native window created at once and is called then.
    MessageDialog(const QString& text, const QString& caption, unsigned style,
                  const WindowCreated& windowCreated = nullptr);

    /// Shows the box and returns once it has been dismissed. It is not modal: it has no window
    /// to be modal to, and window managers whose themes draw a modal dialog without buttons
    /// (MATE's) would leave it without its close button.
    void run();

    /// The guard's time (KEY_GUARD_TIME), in milliseconds.
    static constexpr int GUARD_MS = static_cast<int>(KEY_GUARD_TIME.count());

    /// Whether keys and clicks on OK do nothing yet.
    bool guarding() const { return guarding_; }

    /// What Copy puts on the clipboard: the selected text, or with none the whole text as the
    /// file has it, without its padding, in plain text.
    QString copiedText() const;

    /// The text as screen readers read it: as shown, without the breaks of wrapped lines and
    /// the hyphens of cut words.
    const QString& readText() const { return read_; }

    /// Where in the label's text the character at `offset` of readText() is; its end for the
    /// end of readText().
    int labelPosition(int offset) const;

    /// Where in readText() the character at `position` of the label's text is, or the next
    /// one read after it.
    int readOffset(int position) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void addCopyActions();
    void offerSelection();
    void endGuardOnceQuiet();
    bool scrollFromKey(int key);

    QString drawn_;          // the text without its padding, as drawn
    QString read_;           // as screen readers read it
    QList<int> readAt_;      // where in the label's text each character of read_ is
    QLabel* message_;        // the text, with a line separator at each line it is wrapped to
    QList<qsizetype> added_; // where in the label's text are characters the box added (the
                             // author's dash, the hyphens of cut words), which Copy leaves out
    QPushButton* ok_;        // the one button, which keeps the focus
    QScrollArea* scroll_;    // around a text too tall for the screen, else null
    QElapsedTimer firstDrawn_;
    QElapsedTimer lastKey_; // since the last key pressed in the guard
    bool guarding_ = true;
};

/// The widest a line of a quotation is set in `font`: MEASURE_IN_CHARACTERS characters of
/// running text. A narrow screen narrows the box's lines further.
qreal measureWidth(const QFont& font);

/// Loads Qt's own translations for the user's language, so that the box's button and menu
/// read as the desktop's other dialogs do; the box's caption and text are never translated.
/// Returns the translator, which the application owns (deleting it uninstalls it), or null
/// when Qt has no translation for the language.
QTranslator* installQtTranslations();

} // namespace platform
