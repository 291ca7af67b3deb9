// Turns the drawn icon into the files that installers and Windows want, each in the format its
// name ends in (.png, .ico), keeping the icon's 16 colours.

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: icontool ICON OUTPUT...\n");
        return 2;
    }
    const QImage icon(arguments[1]);
    if (icon.isNull() || icon.format() != QImage::Format_Indexed8 || icon.colorCount() > 16) {
        std::fprintf(stderr, "icontool: %s is not an icon of at most 16 colours\n", qPrintable(arguments[1]));
        return 1;
    }
    for (const QString &output : arguments.sliced(2)) {
        QImageWriter writer(output);
        if (!writer.write(icon)) {
            std::fprintf(stderr, "icontool: %s: %s\n", qPrintable(output), qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
