// The floor for a Qt dialog: the one-label program as a dialog of fixed size, as a message
// box is; desktops may take longer to show such a window than a plain one.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel("Brevity is the soul of wit.\n\nWilliam Shakespeare"));
    dialog.setWindowTitle("Quote of the Day!");
    dialog.show();
    return QApplication::exec();
}
