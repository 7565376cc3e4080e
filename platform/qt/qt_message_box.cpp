// The windowed message box as a Qt dialog: a quotation set for reading, centred line by line
// in the desktop's own font, or an error beside the style's critical icon.
#include "qt_message_box.h"
#include "balanced_lines.h"
#include "display_text.h"
#include "platform.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A character of running text (MEASURE_IN_CHARACTERS) is measured as the mean advance of the
// lowercase alphabet and a space in the label's font, which is what most of a line is made
// of; the font's average character width counts capitals and figures alike and comes out a
// fifth narrower, for 80 characters of English in a line. Taken from the font, it holds at
// any size, DPI and scale.
const char RUNNING_TEXT_SAMPLE[] = "abcdefghijklmnopqrstuvwxyz ";
// The smallest body text size, in points, where the desktop gives none of its own (a bare X
// server, Plasma without a Qt 6 theme): Qt's own default of 9 points is smaller than the
// desktops set their text.
constexpr qreal SMALLEST_POINT_SIZE = 10;
// How much further the button row is from the author than the author from the saying, in
// lines of the text: the attribution belongs to the text, not to the buttons.
constexpr qreal LINES_BELOW_TEXT = 1.5;
// Room the window manager's frame and title bar take around the box, kept free on the screen,
// in the screen's own pixels: the frame does not grow with the box's scale (QT_SCALE_FACTOR).
constexpr int FRAME_ALLOWANCE = 48;
// Room kept for the desktop's panels where the screen does not say where they are (Wayland
// tells a client nothing of them), in the screen's own pixels too.
constexpr int PANEL_ALLOWANCE = 48;
// Room the title bar's icon and buttons take beside the caption, so that the window manager
// shows the whole caption: KWin's Breeze, which takes the most, needs 120 px beside a caption
// in its default font; the rest is for a title font larger than the text's.
constexpr int TITLE_BUTTONS_WIDTH = 160;

// The least contrast of greyed text against its button: WCAG's minimum for large text and for
// the parts of a control (1.4.3, 1.4.11). And in how many steps the greyed colour is sought.
constexpr qreal GREYED_CONTRAST = 3.0;
constexpr int GREYING_STEPS = 20;

// The object name of the label that holds the text, by which its accessible interface is made.
const QString TEXT_NAME = QStringLiteral("text");

// What ends a line where a word wider than the line is cut: a hyphen (U+2010).
constexpr QChar CUT_WORD_HYPHEN(0x2010);

// A paragraph set in lines: the text of each, whether each ends in a hyphen added where a word
// was cut, and the width of the widest.
struct Lines {
    QStringList texts;
    QList<bool> cut;
    qreal width = 0;
};

// The label's text: the lines of each paragraph, a line separator where a line is wrapped;
// the width of its widest line; and where in it are characters the box added (the hyphens of
// cut words), which Copy leaves out.
struct SetText {
    QString text;
    qreal width = 0;
    QList<qsizetype> added;
};

// Sets `paragraph` in lines no wider than `width`, each as full as it can be: broken between
// words, and a word longer than the line where the line is full, after a hyphen between
// letters; such a word starts on the line before where a few letters fit there, so that no
// word is left alone before it. Qt's text layout breaks only between grapheme clusters, so no
// character is ever cut in two.
Lines setInLines(const QString& paragraph, const QFont& font, qreal width)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
    // Whether a line ending at `end` cuts a word between two letters.
    const auto cutsWord = [&](qsizetype end) {
        breaks.setPosition(end);
        return end > 0 && end < paragraph.size() && !breaks.isAtBoundary() &&
               paragraph[end - 1].isLetterOrNumber() && paragraph[end].isLetterOrNumber();
    };
    const QFontMetricsF metrics(font);
    const qreal hyphen = metrics.horizontalAdvance(CUT_WORD_HYPHEN);
    const qreal roomToStartACutWord = metrics.horizontalAdvance(QStringLiteral("mmm")) + hyphen;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Lines lines;
    // Adds the line of `length` characters from `start`, as wide as `naturalWidth` without the
    // hyphen it gets where it cuts a word; returns its width.
    const auto addLine = [&](qsizetype start, qsizetype length, qreal naturalWidth) {
        const bool cut = cutsWord(start + length);
        lines.texts.push_back(paragraph.mid(start, length) +
                              (cut ? QString(CUT_WORD_HYPHEN) : QString()));
        lines.cut.push_back(cut);
        const qreal lineWidth = naturalWidth + (cut ? hyphen : 0);
        lines.width = std::max(lines.width, lineWidth);
        return lineWidth;
    };
    qsizetype lastStart = 0; // of the line before
    qreal lastWidth = 0;
    qsizetype cutWordStart = -1; // of a cut word that may start on the line before
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (cutsWord(line.textStart() + line.textLength())) {
            line.setLineWidth(width - hyphen); // the same line again, with room for the hyphen
        }
        if (cutsWord(line.textStart() + line.textLength()) && !lines.texts.isEmpty() &&
            !lines.cut.back() && width - lastWidth >= roomToStartACutWord) {
            cutWordStart = lastStart;
            break;
        }
        lastStart = line.textStart();
        lastWidth = addLine(line.textStart(), line.textLength(), line.naturalTextWidth());
    }
    layout.endLayout();
    if (cutWordStart >= 0) {
        // The line before again, filled with the start of the cut word, and the rest after it.
        lines.texts.removeLast();
        lines.cut.removeLast();
        QTextLayout filled(paragraph.mid(cutWordStart), font);
        QTextOption anywhere;
        anywhere.setWrapMode(QTextOption::WrapAnywhere);
        filled.setTextOption(anywhere);
        filled.beginLayout();
        QTextLine line = filled.createLine();
        line.setLineWidth(width - hyphen);
        addLine(cutWordStart, line.textLength(), line.naturalTextWidth());
        filled.endLayout();
        const Lines rest = setInLines(paragraph.mid(cutWordStart + line.textLength()), font, width);
        lines.texts.append(rest.texts);
        lines.cut.append(rest.cut);
        lines.width = std::max(lines.width, rest.width);
    }
    if (lines.texts.isEmpty()) {
        lines.texts.push_back(paragraph); // an empty line is still a line
        lines.cut.push_back(false);
    }
    return lines;
}

// The pieces of `text` between the places where a line may break (a word and the spaces
// after it; a single ideograph), without their trailing spaces.
QStringList unbreakablePieces(const QString& text)
{
    QStringList pieces;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype start = 0, end; (end = breaks.toNextBoundary()) > 0; start = end) {
        const QString piece = text.mid(start, end - start).trimmed();
        if (!piece.isEmpty()) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// Whether the last of `lines` is a single piece, a word left alone under full lines.
bool endsInOneWord(const Lines& lines)
{
    return lines.texts.size() > 1 && unbreakablePieces(lines.texts.back()).size() == 1;
}

// Moves the last piece of the line before the last of `lines` down to the last, when the last
// line then still fits `measure`; returns whether it did.
bool moveLastPieceDown(Lines& lines, const QFont& font, qreal measure)
{
    QString& before = lines.texts[lines.texts.size() - 2];
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, before);
    breaks.toEnd();
    const qsizetype lastPiece = breaks.toPreviousBoundary(); // where its last piece starts
    const QFontMetricsF metrics(font);
    const QString last = before.mid(lastPiece) + lines.texts.back();
    if (lastPiece <= 0 || lines.cut[lines.cut.size() - 2] ||
        metrics.horizontalAdvance(last.trimmed()) > measure) {
        return false;
    }
    before.truncate(lastPiece);
    lines.texts.back() = last;
    lines.width = 0;
    for (const QString& line : lines.texts) {
        lines.width = std::max(lines.width, metrics.horizontalAdvance(line.trimmed()));
    }
    return true;
}

// Sets `paragraph` in balanced lines no wider than `measure` (balancedWidth); where the last
// line is still one word alone, the line before it is broken one word earlier.
Lines balancedLines(const QString& paragraph, const QFont& font, qreal measure)
{
    const Lines full = setInLines(paragraph, font, measure);
    if (full.texts.size() < 2) {
        return full;
    }
    const QFontMetricsF metrics(font);
    qreal widestPiece = 0;
    for (const QString& piece : unbreakablePieces(paragraph)) {
        widestPiece = std::max(widestPiece, metrics.horizontalAdvance(piece));
    }
    const Balance balance = balancedWidth(
        static_cast<int>(std::ceil(full.width)),
        static_cast<int>(std::ceil(std::min(widestPiece, measure))), [&](int width) {
            const Lines lines = setInLines(paragraph, font, width);
            return LinesAtWidth{static_cast<int>(lines.texts.size()), endsInOneWord(lines)};
        });
    Lines balanced = setInLines(paragraph, font, balance.width);
    if (balance.loneLastWord) {
        moveLastPieceDown(balanced, font, measure);
    }
    return balanced;
}

// Sets each line of `drawn` on its own in balanced lines no wider than `measure`.
SetText setForReading(const QString& drawn, const QFont& font, qreal measure)
{
    SetText set;
    const QStringList paragraphs = drawn.split('\n');
    for (qsizetype p = 0; p < paragraphs.size(); p++) {
        const Lines lines = balancedLines(paragraphs[p], font, measure);
        for (qsizetype k = 0; k < lines.texts.size(); k++) {
            set.text += lines.texts[k];
            if (lines.cut[k]) {
                set.added.push_back(set.text.size() - 1);
            }
            if (k + 1 < lines.texts.size()) {
                set.text += QChar::LineSeparator;
            }
        }
        if (p + 1 < paragraphs.size()) {
            set.text += '\n';
        }
        set.width = std::max(set.width, lines.width);
    }
    return set;
}

// The font the box sets its text in: the desktop's, as Qt's platform theme gives it, or on
// Plasma its general font where no theme gave it; never smaller than SMALLEST_POINT_SIZE
// where the desktop's size is not known.
QFont readingFont(QFont font)
{
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':').contains(QStringLiteral("KDE"))) {
        const QString config = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                                      QStringLiteral("kdeglobals"));
        // "font=Noto Sans,10,-1,5,50,0,0,0,0,0" under [General], which Qt's INI reading holds
        // as a key of no group, and reads as a list at its commas.
        const QStringList fields = config.isEmpty() ? QStringList()
                                                    : QSettings(config, QSettings::IniFormat)
                                                          .value(QStringLiteral("font"))
                                                          .toStringList();
        QFont general;
        if (!fields.isEmpty() && general.fromString(fields.join(','))) {
            return general;
        }
    }
    if (font.pointSizeF() > 0 && font.pointSizeF() < SMALLEST_POINT_SIZE) {
        font.setPointSizeF(SMALLEST_POINT_SIZE);
    }
    return font;
}

// The relative luminance of `colour`, as WCAG defines it for contrast.
qreal luminance(const QColor& colour)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The contrast of two colours, from 1:1 to 21:1.
qreal contrast(const QColor& one, const QColor& other)
{
    const qreal lighter = std::max(luminance(one), luminance(other));
    const qreal darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// Gives `button`'s greyed text a colour between its text and its face that still reads at
// GREYED_CONTRAST against the face, where the style's own greyed text is fainter (Fusion's
// is): OK is greyed for half a second, and a user with low vision must see it there.
void keepLegibleWhenGreyed(QWidget& button)
{
    QPalette palette = button.palette();
    const QColor text = palette.color(QPalette::Active, QPalette::ButtonText);
    const QColor face = palette.color(QPalette::Disabled, QPalette::Button);
    if (contrast(palette.color(QPalette::Disabled, QPalette::ButtonText), face) >=
        GREYED_CONTRAST) {
        return;
    }
    QColor greyed = text;
    for (int step = 1; step < GREYING_STEPS; step++) { // from the text toward the face
        const qreal toFace = static_cast<qreal>(step) / GREYING_STEPS;
        const QColor mixed =
            QColor::fromRgbF(text.redF() + (face.redF() - text.redF()) * toFace,
                             text.greenF() + (face.greenF() - text.greenF()) * toFace,
                             text.blueF() + (face.blueF() - text.blueF()) * toFace);
        if (contrast(mixed, face) < GREYED_CONTRAST) {
            break;
        }
        greyed = mixed;
    }
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    button.setPalette(palette);
}

// The box's text to assistive technology: a static text whose characters, words, lines and
// selection a screen reader can walk (AT-SPI's Text interface), read as readText() gives it.
class AccessibleText : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    // The interface may be made before the label is put in its box.
    explicit AccessibleText(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText), label_(label)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? box().readText() : QAccessibleWidget::text(kind);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return box().readText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box().readText().size()); }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && label_->hasSelectedText()) {
            const int start = label_->selectionStart();
            *startOffset = box().readOffset(start);
            *endOffset = box().readOffset(start + static_cast<int>(label_->selectedText().size()));
        }
    }
    int selectionCount() const override { return label_->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override { label_->setSelection(0, 0); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        const int start = box().labelPosition(startOffset);
        label_->setSelection(start, box().labelPosition(endOffset) - start);
    }

    // A label that can only be selected has no cursor of its own: it is where the selection
    // starts.
    int cursorPosition() const override
    {
        return label_->hasSelectedText() ? box().readOffset(label_->selectionStart()) : 0;
    }
    void setCursorPosition(int) override {}

    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

  private:
    // The box the label is in, once it is asked about.
    const MessageDialog& box() const
    {
        return *static_cast<const MessageDialog*>(label_->window());
    }

    QLabel* const label_;
};

// A message box is an alert to assistive technology, as the desktop's own message boxes are,
// and its text can be walked.
QAccessibleInterface* boxInterface(const QString&, QObject* object)
{
    if (auto* dialog = dynamic_cast<MessageDialog*>(object)) {
        return new QAccessibleWidget(dialog, QAccessible::AlertMessage);
    }
    auto* label = qobject_cast<QLabel*>(object);
    return label != nullptr && label->objectName() == TEXT_NAME ? new AccessibleText(label)
                                                                : nullptr;
}

} // namespace

MessageDialog::MessageDialog(const QString& text, const QString& caption, unsigned style,
                             const WindowCreated& windowCreated)
    : drawn_(QString::fromStdString(drawnText(text.toStdString()))), message_(new QLabel),
      ok_(nullptr), scroll_(nullptr)
{
    const bool error = (style & MB_ICONHAND) != 0;
    QAccessible::installFactory(boxInterface); // a factory installed again is kept once
    // A title and a close button: a message box is neither minimised nor maximised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    setAccessibleName(caption);
    if (windowCreated) {
        winId(); // the native window, named and flagged as above
        windowCreated(*this);
    }

    setFont(readingFont(font()));
    message_->setFont(font()); // measured below before the layout gives it to the label
    // Widgets are added in reading order, which assistive technology follows: the icon, the
    // text, then the button. The text has room of at least an em of its font around it.
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a message box is not resized
    const int em = QFontInfo(font()).pixelSize();
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(std::max(margins.left(), em), std::max(margins.top(), em),
                               std::max(margins.right(), em), margins.bottom());
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    int besideText = layout->contentsMargins().left() + layout->contentsMargins().right();
    if (error) {
        auto* icon = new QLabel;
        const int size = this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(
            this->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size));
        icon->setAccessibleName(QStringLiteral("Error"));
        row->addWidget(icon, 0, Qt::AlignTop);
        besideText += size + row->spacing();
    }

    // A quotation is never markup: "<b>" or a link in it is shown as written. The label draws
    // the lines it is given and wraps nothing itself; its keys and its focus stay with OK.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(error ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setFocusPolicy(Qt::NoFocus);
    // A quotation's author is set apart; an error is shown as it is.
    const QString shown =
        error ? drawn_ : QString::fromStdString(withAuthorSetApart(drawn_.toStdString()));
    message_->setObjectName(TEXT_NAME);
    message_->setAccessibleName(shown); // read once, without the wrapping's line separators

    // A quotation wraps no wider than the measure or four fifths of the screen; the box is as
    // wide as its widest line, and never narrower than the caption needs.
    const QFontMetricsF metrics(message_->font());
    const QRect screenArea = screen()->availableGeometry();
    const qreal measure = std::max(
        std::min(measureWidth(message_->font()), screenArea.width() * 4 / 5.0 - besideText), 100.0);
    const SetText set = setForReading(shown, message_->font(), measure);
    message_->setText(set.text);
    added_ = set.added;
    for (qsizetype k = 0; k < set.text.size(); k++) {
        if (set.text[k] != QChar::LineSeparator && !set.added.contains(k)) {
            read_ += set.text[k];
            readAt_.push_back(static_cast<int>(k));
        }
    }
    // A dash put before the author, after the last empty line, is the box's too.
    if (shown.size() > drawn_.size()) {
        const qsizetype dashAt = set.text.lastIndexOf(QStringLiteral("\n\n")) + 2;
        for (qsizetype k = 0; k < QString::fromUtf8(AUTHOR_DASH).size(); k++) {
            added_.push_back(dashAt + k);
        }
    }
    const qreal forCaption = metrics.horizontalAdvance(caption) + TITLE_BUTTONS_WIDTH - besideText;
    const int width = static_cast<int>(std::ceil(std::max(set.width, forCaption)));
    const int height = message_->sizeHint().height();
    message_->setFixedSize(width, height);
    addCopyActions();

    // A plain OK button: a standard one may fetch an icon from the desktop's icon theme,
    // which takes longer than the rest of the box to come up.
    auto* buttons = new QDialogButtonBox;
    ok_ = buttons->addButton(QCoreApplication::translate("QPlatformTheme", "OK"),
                             QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    ok_->setEnabled(false); // until the guard ends, so that a click that does nothing shows why
    keepLegibleWhenGreyed(*ok_);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    const int belowText = static_cast<int>(std::ceil(LINES_BELOW_TEXT * metrics.lineSpacing()));

    // A text too tall for the screen scrolls, so that OK stays on it.
    const bool panelsUnknown = screenArea == screen()->geometry();
    const int keptFree = static_cast<int>(std::ceil(
        (FRAME_ALLOWANCE + (panelsUnknown ? PANEL_ALLOWANCE : 0)) / screen()->devicePixelRatio()));
    const int tallest = screenArea.height() - keptFree - buttons->sizeHint().height() -
                        layout->contentsMargins().top() - layout->contentsMargins().bottom() -
                        2 * layout->spacing() - belowText;
    if (height > tallest) {
        scroll_ = new QScrollArea;
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setFocusPolicy(Qt::NoFocus); // keys stay with OK, which passes scrolling on
        scroll_->setWidget(message_);
        // It shows whole lines, and scrolls by them.
        const int line = QFontMetrics(message_->font()).lineSpacing();
        scroll_->verticalScrollBar()->setSingleStep(line);
        scroll_->setFixedSize(width + scroll_->verticalScrollBar()->sizeHint().width(),
                              std::max(tallest / line, 1) * line);
        row->addWidget(scroll_, 0, Qt::AlignHCenter);
    } else {
        row->addWidget(message_, 0, error ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    layout->addSpacing(belowText);
    layout->addWidget(buttons);

    // Keys reach the focused button first and then the box (OK takes the focus once the guard
    // ends); clicks only matter on OK.
    ok_->installEventFilter(this);
    installEventFilter(this);
    message_->installEventFilter(this); // to offer its selection as Copy would
}

int MessageDialog::labelPosition(int offset) const
{
    return offset >= 0 && offset < readAt_.size() ? readAt_[offset]
                                                  : static_cast<int>(message_->text().size());
}

int MessageDialog::readOffset(int position) const
{
    return static_cast<int>(std::lower_bound(readAt_.begin(), readAt_.end(), position) -
                            readAt_.begin());
}

void MessageDialog::run()
{
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

void MessageDialog::addCopyActions()
{
    // Qt's own words for these, which its translations give in the user's language.
    auto* copy = new QAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(copiedText()); });
    auto* selectAll =
        new QAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this);
    selectAll->setShortcut(QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, [this] {
        message_->setSelection(0, static_cast<int>(message_->text().size()));
        offerSelection();
    });
    addActions({copy, selectAll});           // their keys work wherever the focus is,
    message_->addActions({copy, selectAll}); // and the text's context menu offers them
    message_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString MessageDialog::copiedText() const
{
    if (!message_->hasSelectedText()) {
        return drawn_;
    }
    // The selection marks the text's own line ends as paragraph separators, one character for
    // one, so that it lines up with the label's text: what the box added, which the file does
    // not hold, is left out of it.
    const QString selected = message_->selectedText();
    const qsizetype start = message_->selectionStart();
    QString copied;
    for (qsizetype k = 0; k < selected.size(); k++) {
        if (!added_.contains(start + k) && selected[k] != QChar::LineSeparator) {
            copied += selected[k] == QChar::ParagraphSeparator ? QChar('\n') : selected[k];
        }
    }
    return copied;
}

void MessageDialog::offerSelection()
{
    // What the middle button pastes (X11's PRIMARY), as Copy would put it on the clipboard:
    // the label would offer its text with a line feed where a line was wrapped.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && message_->hasSelectedText()) {
        clipboard->setText(copiedText(), QClipboard::Selection);
    }
}

void MessageDialog::endGuardOnceQuiet()
{
    // Ends the guard once the box has been shown for GUARD_MS and no key has been pressed for
    // as long; else looks again when that will next be so.
    const qint64 shownFor = firstDrawn_.elapsed();
    const qint64 quietFor = lastKey_.isValid() ? lastKey_.elapsed() : shownFor;
    const qint64 left = GUARD_MS - std::min(shownFor, quietFor);
    if (left > 0) {
        QTimer::singleShot(static_cast<int>(left), this, &MessageDialog::endGuardOnceQuiet);
        return;
    }
    guarding_ = false;
    ok_->setEnabled(true);
    ok_->setFocus();
}

void MessageDialog::paintEvent(QPaintEvent* event)
{
    if (!firstDrawn_.isValid()) {
        firstDrawn_.start(); // the box is on the screen from here
        endGuardOnceQuiet();
    }
    QDialog::paintEvent(event);
}

bool MessageDialog::scrollFromKey(int key)
{
    if (scroll_ == nullptr) {
        return false;
    }
    static const struct {
        int key;
        QAbstractSlider::SliderAction action;
    } scrollKeys[] = {
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, QAbstractSlider::SliderToMaximum},
    };
    for (const auto& scrollKey : scrollKeys) {
        if (scrollKey.key == key) {
            scroll_->verticalScrollBar()->triggerAction(scrollKey.action);
            return true;
        }
    }
    return false;
}

bool MessageDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key pressed while the box comes up, or one held since before (it repeats), was
        // meant for another window, and so is the next while keys keep coming. (A key is
        // released to no effect: Space clicks OK on its release only when its press reached
        // OK.) Copy and Select All are shortcuts, which work throughout.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (guarding_) {
            lastKey_.start();
            return true;
        }
        if (key->isAutoRepeat()) {
            return true;
        }
        // The keyboard's context menu keys open the text's menu at the text, as a right-click
        // does, since the focus stays with OK.
        if (key->key() == Qt::Key_Menu ||
            (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            QMenu::exec(message_->actions(), message_->mapToGlobal(message_->rect().center()),
                        nullptr, message_);
            return true;
        }
        return scrollFromKey(key->key());
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return watched == ok_ && guarding_;
    case QEvent::MouseButtonRelease:
        if (watched == message_) {
            // Once the label has offered its own selection, which this then replaces.
            QTimer::singleShot(0, this, &MessageDialog::offerSelection);
        }
        return false;
    default:
        return false;
    }
}

QTranslator* installQtTranslations()
{
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

qreal measureWidth(const QFont& font)
{
    const QString sample = QString::fromLatin1(RUNNING_TEXT_SAMPLE);
    return MEASURE_IN_CHARACTERS * QFontMetricsF(font).horizontalAdvance(sample) / sample.size();
}

} // namespace platform
