// The floor for a Qt window: the least a Qt Widgets program does to show one label, which it
// then keeps until it is ended. Any box drawn with Qt takes at least this long.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel label("Brevity is the soul of wit.\n\nWilliam Shakespeare");
    label.setWindowTitle("Quote of the Day!");
    label.show();
    return QApplication::exec();
}
