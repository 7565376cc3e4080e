// The windowed message box as a Qt widget: a QMessageBox that shows its text literally.
#include "qt_message_box.h"
#include "platform.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace platform {

namespace {

// A run of characters without a space wider than a screen would be cut off, since a label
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

} // namespace

void showQtMessageBox(const QString& text, const QString& caption, unsigned style)
{
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon((style & MB_ICONHAND) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon);
    // A quotation is never markup: "<b>" or a link in it is shown as written.
    box.setTextFormat(Qt::PlainText);
    // Drawn as a plain label: a text control with selection and a document layout would take
    // longer to set up than the rest of the box.
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    box.setText(breakableText(text));
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == box.text()) {
            // The text is centred with spaces, which line up only in a fixed-pitch font.
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            label->setOpenExternalLinks(false);
        }
    }
    // A plain OK button: the standard one fetches an icon from the desktop's icon theme, which
    // took a fifth of the time the box needs to come up.
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // Wide enough for the caption, which a narrow box's title bar would cut short.
    if (auto grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int captionWidth = box.fontMetrics().horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace platform
