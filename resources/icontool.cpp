// Turns the drawn icon into the files that desktops and Windows want: a PNG for each size, and
// one ICO that holds every size.
//
// The icon is pixel art, so every size is scaled nearest-neighbour: each pixel stays one of the
// icon's 16 colours and no edge is blurred. Above 32 the factors are whole (64, 128, 256). 16 and
// 24 drop every second or fourth row and column, and 48 doubles every other one: a line comes out
// a pixel thinner or thicker here and there, but sharp, and each fills its canvas as the other
// sizes do (the 32-pixel art centred in 48 would look a third smaller than its neighbours).

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <stdexcept>

namespace {

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

QImage scaledIcon(const QImage &icon, int size)
{
    return icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw Failure("cannot make a PNG: " + writer.errorString().toStdString());
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Failure(path.toStdString() + ": " + file.errorString().toStdString());
}

// An ICO is a directory of images followed by the images; each here is a 32-bit PNG, which
// Windows reads at every size since Vista.
QByteArray icoBytes(const QList<QImage> &images)
{
    constexpr int directorySize = 6;
    constexpr int entrySize = 16;
    QList<QByteArray> pngs;
    for (const QImage &image : images)
        pngs.append(pngBytes(image.convertToFormat(QImage::Format_ARGB32)));

    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size()); // reserved, type icon, count
    quint32 offset = directorySize + entrySize * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        // A width or height of 256 is written as 0.
        out << quint8(images[i].width() % 256) << quint8(images[i].height() % 256)
            << quint8(0) << quint8(0)                 // colour count (none: not a palette), reserved
            << quint16(1) << quint16(32)              // planes, bits per pixel
            << quint32(pngs[i].size()) << offset;
        offset += pngs[i].size();
    }
    for (const QByteArray &png : pngs)
        out.writeRawData(png.constData(), int(png.size()));
    return ico;
}

// Writes ICON at every size: PNG_PATTERN with %1 for the size, and all of them in ICO.
void makeIconFiles(const QImage &icon, const QString &ico, const QString &pngPattern, const QList<int> &sizes)
{
    QList<QImage> images;
    for (int size : sizes) {
        images.append(scaledIcon(icon, size));
        writeFile(pngPattern.arg(size), pngBytes(images.last()));
    }
    writeFile(ico, icoBytes(images));
}

QList<int> iconSizes(const QStringList &arguments)
{
    QList<int> sizes;
    for (const QString &argument : arguments) {
        bool isNumber = false;
        const int size = argument.toInt(&isNumber);
        if (!isNumber || size < 1 || size > 256)
            throw Failure("no icon size from 1 to 256: " + argument.toStdString());
        sizes.append(size);
    }
    return sizes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: icontool ICON ICO PNG_PATTERN SIZE...\n");
        return 2;
    }
    const QImage icon(arguments[1]);
    if (icon.isNull() || icon.format() != QImage::Format_Indexed8 || icon.colorCount() > 16) {
        std::fprintf(stderr, "icontool: %s is not an icon of at most 16 colours\n", qPrintable(arguments[1]));
        return 1;
    }
    try {
        makeIconFiles(icon, arguments[2], arguments[3], iconSizes(arguments.sliced(4)));
    } catch (const Failure &failure) {
        std::fprintf(stderr, "icontool: %s\n", failure.what());
        return 1;
    }
    return 0;
}
