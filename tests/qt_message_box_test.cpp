// The Qt message dialog in this process on Qt's offscreen platform (an 800×600 screen): a
// timer finds the open modal box, looks at what it shows and dismisses it.
#include "platform.h"
#include "qt_message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using platform::MessageDialog;
using Look = std::function<void(MessageDialog&)>;

// Shows a box with `text`, and once it is up calls `look` and then `dismiss` on it. Fails the
// test if no box came up, if it did not end, or if a window was left open.
void showAndDismiss(const std::string& text, unsigned style, const Look& look, const Look& dismiss)
{
    bool found = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Keys reach the box, and its shortcuts work, once it is the active window.
        auto* box = dynamic_cast<MessageDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isActiveWindow() || found) {
            return;
        }
        found = true;
        look(*box);
        dismiss(*box);
    });
    poll.start(10);
    MessageDialog dialog(QString::fromStdString(text), "Caption", style);
    bool dismissed = true;
    QTimer::singleShot(5000, &dialog, [&] {
        dismissed = false;
        dialog.done(QDialog::Rejected);
    });
    dialog.exec();
    EXPECT_TRUE(found) << "no modal box came up";
    EXPECT_TRUE(dismissed) << "the box was still up after five seconds";
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << "a window was left open";
    }
}

void clickOk(MessageDialog& box)
{
    box.findChild<QDialogButtonBox*>()->buttons().at(0)->click();
}

void look(const std::string& text, unsigned style, const Look& look)
{
    showAndDismiss(text, style, look, clickOk);
}

// The label that holds the box's text: the one that is not the icon.
QLabel* textLabel(MessageDialog& box)
{
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->pixmap().isNull()) {
            return label;
        }
    }
    return nullptr;
}

QString shownText(MessageDialog& box)
{
    return textLabel(box)->text().remove(QChar::LineSeparator); // where it wraps the text
}

TEST(MessageDialog, QuoteBoxHasTheCaptionTheTextAndOneOkButton)
{
    look("Brevity is the soul of wit.\n\n    William Shakespeare\n", platform::MB_OK,
         [](MessageDialog& box) {
             EXPECT_EQ(box.windowTitle(), "Caption");
             EXPECT_TRUE(box.isModal());
             EXPECT_EQ(shownText(box), "Brevity is the soul of wit.\n\nWilliam Shakespeare");
             EXPECT_EQ(textLabel(box)->textFormat(), Qt::PlainText);
             EXPECT_EQ(box.findChildren<QLabel*>().size(), 1); // no icon
             const QList<QAbstractButton*> buttons = box.findChild<QDialogButtonBox*>()->buttons();
             ASSERT_EQ(buttons.size(), 1);
             auto* ok = qobject_cast<QPushButton*>(buttons[0]);
             EXPECT_EQ(ok->text(), "OK");
             EXPECT_TRUE(ok->isDefault());
             EXPECT_EQ(box.focusWidget(), ok);
             // Assistive technology reads the caption and the text as it is drawn.
             EXPECT_EQ(box.accessibleName(), "Caption");
             EXPECT_EQ(box.accessibleDescription(),
                       "Brevity is the soul of wit.\n\nWilliam Shakespeare");
         });
}

TEST(MessageDialog, StyleSelectsTheIconAndTheAlignment)
{
    const struct {
        unsigned style;
        bool icon;
    } cases[] = {
        {platform::MB_OK, false},
        {platform::MB_ICONHAND, true},
        {platform::MB_ICONHAND | 0x0001 | 0x0040, true}, // other bits ignored
        {0x0020 | 0x0040, false},
    };
    for (const auto& c : cases) {
        look("Could not open quotes.lst!", c.style, [&](MessageDialog& box) {
            const QList<QLabel*> labels = box.findChildren<QLabel*>();
            EXPECT_EQ(labels.size(), c.icon ? 2 : 1) << "style " << c.style;
            const Qt::Alignment horizontal = textLabel(box)->alignment() & Qt::AlignHorizontal_Mask;
            EXPECT_EQ(horizontal, c.icon ? Qt::AlignLeft : Qt::AlignHCenter) << "style " << c.style;
        });
    }
}

TEST(MessageDialog, MarkupIsShownLiterally)
{
    const std::string text = "<b>bold</b> <img src=\"http://127.0.0.1:9/x.png\"> &amp; "
                             "<a href=\"https://example.org\">link</a> https://example.org";
    look(text + "\n", platform::MB_OK, [&](MessageDialog& box) {
        EXPECT_EQ(shownText(box).toStdString(), text);
        EXPECT_EQ(textLabel(box)->textFormat(), Qt::PlainText);
        EXPECT_FALSE(textLabel(box)->openExternalLinks());
    });
}

// The horizontal centre of the ink of each line of text drawn in `widget`, top to bottom.
std::vector<double> lineCentres(QWidget& widget)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(0, 0);
    std::vector<double> centres;
    int left = image.width();
    int right = -1;
    for (int y = 0; y <= image.height(); y++) {
        int rowLeft = image.width();
        int rowRight = -1;
        for (int x = 0; y < image.height() && x < image.width(); x++) {
            if (qGray(image.pixel(x, y)) + 40 < qGray(background)) {
                rowLeft = std::min(rowLeft, x);
                rowRight = x;
            }
        }
        if (rowRight >= 0) {
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (right >= 0) { // the end of a line's band of ink
            centres.push_back((left + right) / 2.0);
            left = image.width();
            right = -1;
        }
    }
    return centres;
}

TEST(MessageDialog, EveryLineIsCentredAndNothingIsCut)
{
    // Each text as the program lays it out: the shorter line padded by half the difference
    // in bytes, every "#" a line feed.
    const std::string longSaying =
        "The only way to do great work is to love what you do, and if you have not found it "
        "yet, keep looking and do not settle, because as with all matters of the heart you "
        "will know when you find it, and like any great relationship it gets better and better.";
    const std::string greekAuthor = "Παρμενίδης ὁ Ἐλεάτης"; // 39 bytes, 20 characters
    const struct {
        const char* name;
        std::string text;
        int lines; // drawn lines of ink, the author's included
    } cases[] = {
        {"long", longSaying + "\n\n" + std::string(118, ' ') + "Steve Jobs\n", 0},
        {"UTF-8", "Γνῶθι σεαυτόν.\n\n" + std::string(12, ' ') + greekAuthor + "\n", 2},
        {"#",
         "What lies behind us and what lies before us\nare tiny matters compared to what lies "
         "within us.\n\n" +
             std::string(31, ' ') + "attributed to Ralph\nWaldo Emerson\n",
         4},
        {"no padding", "Well begun is half done.\n\nAristotle", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        look(c.text, platform::MB_OK, [&](MessageDialog& box) {
            QLabel* label = textLabel(box);
            const std::vector<double> centres = lineCentres(*label);
            ASSERT_GE(centres.size(), 2U);
            if (c.lines > 0) {
                EXPECT_EQ(centres.size(), static_cast<std::size_t>(c.lines));
            } else {
                EXPECT_GE(centres.size(), 3U) << "the long quotation wraps";
            }
            for (const double centre : centres) {
                EXPECT_NEAR(centre, centres.back(), 4.0); // each line centred on the author's
            }
            // The block is centred in the box, and the box fits the screen uncut.
            EXPECT_NEAR(label->geometry().center().x(), box.width() / 2.0, 2.0);
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_LE(box.frameGeometry().width(), box.screen()->availableGeometry().width());
            EXPECT_LE(box.frameGeometry().height(), box.screen()->availableGeometry().height());
        });
    }
}

TEST(MessageDialog, TooTallATextScrollsAndOkStaysOnTheScreen)
{
    std::string pairs;
    for (int k = 0; k < 254; k++) {
        pairs += "a\n";
    }
    look(pairs, platform::MB_OK, [](MessageDialog& box) {
        const QRect screen = box.screen()->availableGeometry();
        EXPECT_LE(box.frameGeometry().height(), screen.height());
        ASSERT_NE(box.findChild<QScrollArea*>(), nullptr);
        QAbstractButton* ok = box.findChild<QDialogButtonBox*>()->buttons().at(0);
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        EXPECT_EQ(box.focusWidget(), ok);
    });
}

TEST(MessageDialog, ARunWithoutSpacesWraps)
{
    const std::string run(253, 'q');
    look(run + "\n\n" + run + "\n", platform::MB_OK, [&](MessageDialog& box) {
        EXPECT_EQ(shownText(box).toStdString(), run + "\n\n" + run);
        EXPECT_LE(box.frameGeometry().width(), box.screen()->availableGeometry().width());
        EXPECT_GT(lineCentres(*textLabel(box)).size(), 3U);
    });
}

TEST(MessageDialog, CtrlCCopiesTheBoxAsAWindowsMessageBoxDoes)
{
    const std::string dashes(27, '-');
    showAndDismiss(
        "   Short\n\nSomeone Longer\n", platform::MB_OK,
        [](MessageDialog& box) {
            QTest::keyClick(box.focusWidget(), Qt::Key_C, Qt::ControlModifier);
            EXPECT_TRUE(box.isVisible()) << "copying does not dismiss";
        },
        clickOk);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              dashes + "\nCaption\n" + dashes + "\nShort\n\nSomeone Longer\n" + dashes + "\nOK\n" +
                  dashes + "\n");
}

// Presses `key` where the box's keys go: its focus widget.
void press(MessageDialog& box, Qt::Key key)
{
    QTest::keyClick(box.focusWidget(), key);
}

TEST(MessageDialog, ReturnSpaceEscapeAndClosingAllDismiss)
{
    const std::pair<const char*, Look> ways[] = {
        {"Return", [](MessageDialog& box) { press(box, Qt::Key_Return); }},
        {"Enter", [](MessageDialog& box) { press(box, Qt::Key_Enter); }},
        {"Space", [](MessageDialog& box) { press(box, Qt::Key_Space); }},
        {"Escape", [](MessageDialog& box) { press(box, Qt::Key_Escape); }},
        {"Close", [](MessageDialog& box) { box.close(); }},
    };
    for (const auto& [name, dismiss] : ways) {
        SCOPED_TRACE(name);
        for (const unsigned style : {platform::MB_OK, platform::MB_ICONHAND}) {
            showAndDismiss(
                "Well begun is half done.\n\nAristotle\n", style, [](MessageDialog&) {}, dismiss);
        }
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
