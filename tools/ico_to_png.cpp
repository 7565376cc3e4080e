// Build tool: converts the program's icon from its Windows icon file into a PNG for the
// desktop, so that the ICO stays the one picture to edit.
#include <QCoreApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // lets Qt find its ICO reader plugin
    if (argc != 3) {
        std::fprintf(stderr, "usage: ico_to_png ICON.ico OUTPUT.png\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "ico_to_png: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
