#include "win32path.h"

#include <QDir>
#include <QTest>

namespace {

// A folder name of 100 letters: three of them take a path past MAX_PATH, 260 characters.
QString longFolder(char letter)
{
    return QString(100, QLatin1Char(letter));
}

// Three folders of 100, two separators and the 10 characters of "\slot1.sav" make 312, so the path
// is over the limit whatever root goes in front.
const QString longTail = longFolder('a') + u'\\' + longFolder('b') + u'\\' + longFolder('c') + QStringLiteral("\\slot1.sav");

} // namespace

class tst_Win32Path : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
};

void tst_Win32Path::names_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    const QString drivePath = QStringLiteral("C:\\") + longTail;
    // 259 characters, the most that MAX_PATH holds with the closing null, and one more.
    const QString justShort = QStringLiteral("C:\\") + QString(252, u'x') + QStringLiteral(".sav");
    const QString justLong = QStringLiteral("C:\\") + QString(253, u'x') + QStringLiteral(".sav");
    const QString current = QDir::toNativeSeparators(QDir::currentPath());

    QTest::newRow("short-kept") << "C:\\krv2\\slot1.sav" << "C:\\krv2\\slot1.sav";
    QTest::newRow("short-slashes-turned") << "C:/krv2/slot1.sav" << "C:\\krv2\\slot1.sav";
    QTest::newRow("short-relative-kept") << "saves/slot1.sav" << "saves\\slot1.sav";
    QTest::newRow("short-share-kept") << "//server/games/slot1.sav" << "\\\\server\\games\\slot1.sav";
    QTest::newRow("empty-kept") << "" << "";
    QTest::newRow("259-characters-kept") << justShort << justShort;
    QTest::newRow("260-characters-extended") << justLong << QStringLiteral("\\\\?\\") + justLong;
    QTest::newRow("long-drive-path") << drivePath << QStringLiteral("\\\\?\\") + drivePath;
    QTest::newRow("long-slashes-turned")
        << QDir::fromNativeSeparators(drivePath) << QStringLiteral("\\\\?\\") + drivePath;
    QTest::newRow("long-dot-dot-resolved")
        << QStringLiteral("C:\\krv2\\..\\.\\") + longTail << QStringLiteral("\\\\?\\") + drivePath;
    // A share's two leading backslashes give way to \\?\UNC\, since the plain prefix in front of
    // them would not name the share.
    QTest::newRow("long-share")
        << QStringLiteral("\\\\server\\games\\") + longTail << QStringLiteral("\\\\?\\UNC\\server\\games\\") + longTail;
    QTest::newRow("long-share-slashes-turned")
        << QStringLiteral("//server/games/") + QDir::fromNativeSeparators(longTail)
        << QStringLiteral("\\\\?\\UNC\\server\\games\\") + longTail;
    QTest::newRow("long-relative-made-absolute")
        << longTail << QStringLiteral("\\\\?\\") + current + u'\\' + longTail;
    // A path that has the prefix must not get a second one.
    QTest::newRow("already-extended-kept")
        << QStringLiteral("\\\\?\\") + drivePath << QStringLiteral("\\\\?\\") + drivePath;
}

void tst_Win32Path::names()
{
    QFETCH(QString, path);
    QFETCH(QString, name);

    QCOMPARE(QString::fromStdWString(files::win32Path(path)), name);
}

QTEST_GUILESS_MAIN(tst_Win32Path)
#include "tst_win32path.moc"
