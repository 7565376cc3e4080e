// The windowed message box as a Qt dialog: a quotation laid out as a quotation, centred line
// by line in the desktop's own font, or an error beside the style's critical icon.
#include "qt_message_box.h"
#include "platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

namespace {

// A run of characters without a space wider than the box would be cut off, since a label
// wraps only between words. Zero-width spaces let it wrap inside such runs too, much as a
// Windows message box breaks a word that does not fit; the text looks the same.
QString breakableText(const QString& text)
{
    constexpr int LONGEST_RUN = 64;
    QString breakable;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > LONGEST_RUN) {
            breakable += QChar(0x200B);
            run = 1;
        }
        breakable += c;
    }
    return breakable;
}

// Room the window manager's frame and title bar take around the box, kept free on the screen.
constexpr int FRAME_ALLOWANCE = 48;
// Room the title bar's buttons take beside the caption.
constexpr int TITLE_BUTTONS_WIDTH = 160;

} // namespace

QString drawnText(const QString& text)
{
    QStringList lines = text.split('\n');
    if (lines.size() > 1 && lines.back().isEmpty()) {
        lines.removeLast(); // the final line feed
    }
    for (QString& line : lines) {
        qsizetype start = 0;
        qsizetype end = line.size();
        while (start < end && line[start] == ' ') {
            start++;
        }
        while (end > start && line[end - 1] == ' ') {
            end--;
        }
        line = line.mid(start, end - start);
    }
    return lines.join('\n');
}

QString copiedText(const QString& caption, const QString& drawn)
{
    const QString dashes(27, '-');
    return QStringList{dashes, caption, dashes, drawn, dashes, QStringLiteral("OK"), dashes, ""}
        .join('\n');
}

MessageDialog::MessageDialog(const QString& text, const QString& caption, unsigned style)
{
    const bool error = (style & MB_ICONHAND) != 0;
    const QString drawn = drawnText(text);
    setWindowTitle(caption);
    setModal(true);
    setAccessibleName(caption);
    setAccessibleDescription(drawn);

    // A plain OK button: a standard one may fetch an icon from the desktop's icon theme,
    // which takes longer than the rest of the box to come up.
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // A quotation is never markup: "<b>" or a link in it is shown as written.
    auto* message = new QLabel(breakableText(drawn));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(error ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    message->setAccessibleName(drawn);

    const QFontMetrics metrics(message->font());
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a message box is not resized
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    const int belowText = metrics.height() / 2; // sets the text apart from the button
    layout->addSpacing(belowText);
    layout->addWidget(buttons);
    int besideText = layout->contentsMargins().left() + layout->contentsMargins().right();
    if (error) {
        auto* icon = new QLabel;
        const int size = this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(
            this->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size));
        row->addWidget(icon, 0, Qt::AlignTop);
        besideText += size + row->spacing();
    }

    // As wide as its longest line, wrapping only a line wider than four fifths of the
    // screen, and never narrower than the caption needs.
    const QRect screenArea = screen()->availableGeometry();
    const int widest = std::max(screenArea.width() * 4 / 5 - besideText, 100);
    const int natural =
        metrics.boundingRect(QRect(0, 0, widest, 1 << 20), Qt::TextWordWrap, message->text())
            .width();
    const int forCaption = metrics.horizontalAdvance(caption) + TITLE_BUTTONS_WIDTH - besideText;
    const int width = std::min(std::max(natural, forCaption), widest);
    const int height = message->heightForWidth(width);
    message->setFixedSize(width, height);

    // A text too tall for the screen scrolls, so that OK stays on it.
    const int tallest = screenArea.height() - FRAME_ALLOWANCE - buttons->sizeHint().height() -
                        layout->contentsMargins().top() - layout->contentsMargins().bottom() -
                        2 * layout->spacing() - belowText;
    if (height > tallest) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus); // keys stay with OK; the wheel still scrolls
        scroll->setWidget(message);
        scroll->setFixedSize(width + scroll->verticalScrollBar()->sizeHint().width(), tallest);
        row->addWidget(scroll, 0, Qt::AlignHCenter);
    } else {
        row->addWidget(message, 0, error ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    ok->setFocus();

    // Ctrl+C copies the whole box, as people expect of a message box.
    new QShortcut(QKeySequence::Copy, this, [copied = copiedText(caption, drawn)] {
        QGuiApplication::clipboard()->setText(copied);
    });
}

} // namespace platform
