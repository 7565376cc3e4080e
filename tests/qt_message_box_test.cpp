// The Qt message box in this process on Qt's offscreen platform: a timer finds the open
// modal box, records what it shows and dismisses it.
#include "platform.h"
#include "qt_message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

namespace {

struct Seen {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    bool okIsDefault = false; // the one button says OK, accepts, and is the default and escape
    bool modal = false;
    bool labelIsPlainText = false; // the label that shows the text renders it as plain text
    QSize size;
    bool textFits = false; // the label is tall enough for its wrapped text
};

using Dismissal = std::function<void(QMessageBox*)>;

// Shows a box, and once it is up records what it shows and dismisses it. Fails the test if
// no box came up.
Seen showAndDismiss(const char* text, unsigned style, const Dismissal& dismiss)
{
    Seen seen;
    bool found = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || found) {
            return;
        }
        found = true;
        seen.title = box->windowTitle();
        seen.text = box->text().remove(QChar(0x200B)); // the break opportunities it may add
        seen.format = box->textFormat();
        seen.icon = box->icon();
        seen.buttons = box->buttons();
        seen.okIsDefault = !seen.buttons.empty() && box->defaultButton() == seen.buttons[0] &&
                           box->escapeButton() == seen.buttons[0] &&
                           seen.buttons[0]->text() == "OK" &&
                           box->buttonRole(seen.buttons[0]) == QMessageBox::AcceptRole;
        seen.modal = box->isModal();
        seen.size = box->size();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == box->text()) {
                seen.labelIsPlainText =
                    label->textFormat() == Qt::PlainText && !label->openExternalLinks();
                // No unbreakable part is wider than the label, which is tall enough for
                // all the lines the text wraps into, and the box fits on the screen.
                seen.textFits = label->minimumSizeHint().width() <= label->width() &&
                                label->height() >= label->heightForWidth(label->width()) &&
                                box->width() <= box->screen()->availableGeometry().width();
            }
        }
        dismiss(box);
    });
    poll.start(10);
    platform::showQtMessageBox(QString::fromUtf8(text), "Caption", style);
    EXPECT_TRUE(found) << "no modal box came up";
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0) << "a window was left open";
    return seen;
}

void clickOk(QMessageBox* box)
{
    box->buttons().at(0)->click();
}

Seen showAndClickOk(const char* text, unsigned style)
{
    return showAndDismiss(text, style, clickOk);
}

TEST(QtMessageBox, QuoteBoxHasTheCaptionTheTextAndOneOkButton)
{
    const Seen seen =
        showAndClickOk("Brevity is the soul of wit.\n\nWilliam Shakespeare\n", platform::MB_OK);
    EXPECT_EQ(seen.title, "Caption");
    EXPECT_EQ(seen.text, "Brevity is the soul of wit.\n\nWilliam Shakespeare\n");
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_TRUE(seen.labelIsPlainText);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    ASSERT_EQ(seen.buttons.size(), 1);
    EXPECT_TRUE(seen.okIsDefault);
    EXPECT_TRUE(seen.modal);
}

TEST(QtMessageBox, StyleSelectsTheIcon)
{
    const struct {
        unsigned style;
        QMessageBox::Icon icon;
    } cases[] = {
        {platform::MB_OK, QMessageBox::NoIcon},
        {platform::MB_ICONHAND, QMessageBox::Critical},
        {platform::MB_ICONHAND | 0x0001 | 0x0040, QMessageBox::Critical}, // other bits ignored
        {0x0020 | 0x0040, QMessageBox::NoIcon},
    };
    for (const auto& c : cases) {
        const Seen seen = showAndClickOk("Could not open quotes.lst!", c.style);
        EXPECT_EQ(seen.icon, c.icon) << "style " << c.style;
        EXPECT_EQ(seen.buttons.size(), 1);
    }
}

TEST(QtMessageBox, MarkupIsShownLiterally)
{
    const char* text = "<b>bold</b> <img src=\"http://127.0.0.1:9/x.png\"> &amp; "
                       "<a href=\"https://example.org\">link</a> https://example.org\n";
    const Seen seen = showAndClickOk(text, platform::MB_OK);
    EXPECT_EQ(seen.text, QString::fromUtf8(text));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_TRUE(seen.labelIsPlainText);
}

TEST(QtMessageBox, LeadingSpacesAndEmptyLinesSurvive)
{
    const char* text = "      Short\n\n\n  Someone Longer\n";
    EXPECT_EQ(showAndClickOk(text, platform::MB_OK).text, text);
}

TEST(QtMessageBox, LongestTextIsShownWhole)
{
    const std::string words = [] {
        std::string s;
        while (s.size() < 240) {
            s += "quotation ";
        }
        return s;
    }();
    for (const std::string& text :
         {words + "\n\n" + words, std::string(253, 's') + "\n\n" + std::string(253, 'q')}) {
        const Seen seen = showAndClickOk(text.c_str(), platform::MB_OK);
        EXPECT_EQ(seen.text.toStdString(), text);
        EXPECT_TRUE(seen.textFits);
    }
}

void press(QMessageBox* box, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(box, &down);
    QApplication::sendEvent(box, &up);
}

TEST(QtMessageBox, ReturnEscapeAndClosingAllDismiss)
{
    const std::pair<const char*, Dismissal> ways[] = {
        {"Return", [](QMessageBox* box) { press(box, Qt::Key_Return); }},
        {"Enter", [](QMessageBox* box) { press(box, Qt::Key_Enter); }},
        {"Escape", [](QMessageBox* box) { press(box, Qt::Key_Escape); }},
        {"Close", [](QMessageBox* box) { box->close(); }},
    };
    for (const auto& [name, dismiss] : ways) {
        SCOPED_TRACE(name);
        showAndDismiss("Well begun is half done.\n\nAristotle\n", platform::MB_OK, dismiss);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // These tests need no display: they always run on Qt's offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
