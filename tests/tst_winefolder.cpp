#include "editorfixture.h"
#include "savefixture.h"
#include "systemfiles.h"
#include "winefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString gameFolder = QStringLiteral("C:\\krv2");

const QString linkArrow = QStringLiteral(" -> ");

// Makes each entry of `layout` under `root`: "a/b/" is a folder, "a -> b" a symbolic link to b (here
// only the folder that holds it; makeLinks makes the link), anything else an ordinary file.
void makeLayout(const QString &root, const QStringList &layout)
{
    const QDir dir(root);
    for (const QString &entry : layout) {
        if (entry.endsWith(u'/')) {
            QVERIFY2(dir.mkpath(entry), qPrintable(entry));
        } else {
            const QString name = entry.section(linkArrow, 0, 0);
            QVERIFY(dir.mkpath(QFileInfo(name).path()));
            if (!entry.contains(linkArrow))
                savefixture::writeFile(dir.filePath(name), "not a folder");
        }
    }
}

// Makes the symbolic links "a -> b" of `layout` under `root`; false where the system makes none.
[[nodiscard]] bool makeLinks(const QString &root, const QStringList &layout)
{
    const QDir dir(root);
    for (const QString &entry : layout) {
        if (entry.contains(linkArrow)
            && !systemfiles::makeSymbolicLink(entry.section(linkArrow, 1), dir.filePath(entry.section(linkArrow, 0, 0))))
            return false;
    }
    return true;
}

// Windows finds a folder by its name in any case, so an answer may spell the name as it was asked.
[[nodiscard]] QString asTheSystemComparesNames(const QString &path)
{
    return onWindows() ? path.toCaseFolded() : path;
}

} // namespace

class tst_WineFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void mapsTheWindowsFolderIntoAPrefix_data();
    void mapsTheWindowsFolderIntoAPrefix();
    void loadStartsInThePrefixOfTheEnvironment_data();
    void loadStartsInThePrefixOfTheEnvironment();

private:
    [[nodiscard]] QString home() const { return m_root->filePath(QStringLiteral("home")); }
    /// `relative` under the scratch folder; the empty text and a null text stay as they are.
    [[nodiscard]] QString underRoot(const QString &relative) const
    {
        return relative.isEmpty() ? relative : m_root->filePath(relative);
    }
    /// The folder a row expects: "home", or a folder under the scratch folder with its links resolved.
    [[nodiscard]] QString expectedFolder(const QString &expected) const
    {
        return expected == QStringLiteral("home") ? home() : QFileInfo(underRoot(expected)).canonicalFilePath();
    }

    std::unique_ptr<QTemporaryDir> m_root;
};

void tst_WineFolder::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(home()));
}

void tst_WineFolder::mapsTheWindowsFolderIntoAPrefix_data()
{
    QTest::addColumn<QString>("windowsFolder");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("winePrefix"); // under the scratch folder; null when unset
    QTest::addColumn<QString>("expected");

    const QString unset;
    const QString defaultLink = QStringLiteral("home/.wine/dosdevices/c: -> ../drive_c");

    QTest::newRow("prefix-holds-the-folder")
        << gameFolder << QStringList{"prefix/drive_c/krv2/", "prefix/dosdevices/c: -> ../drive_c"}
        << "prefix" << "prefix/drive_c/krv2";
    QTest::newRow("prefix-without-drive-links")
        << gameFolder << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "prefix/drive_c/krv2";
    QTest::newRow("folder-in-capitals")
        << gameFolder << QStringList{"prefix/drive_c/KRV2/"} << "prefix" << "prefix/drive_c/KRV2";
    QTest::newRow("folder-in-mixed-case")
        << gameFolder << QStringList{"prefix/drive_c/Krv2/"} << "prefix" << "prefix/drive_c/Krv2";
    QTest::newRow("exact-case-before-other-cases")
        << gameFolder << QStringList{"prefix/drive_c/KRV2/", "prefix/drive_c/krv2/"} << "prefix" << "prefix/drive_c/krv2";
    QTest::newRow("windows-name-in-capitals")
        << "C:\\KRV2" << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "prefix/drive_c/krv2";
    QTest::newRow("deeper-folder-any-case")
        << "c:\\Games\\Krv2\\" << QStringList{"prefix/drive_c/GAMES/krv2/"} << "prefix" << "prefix/drive_c/GAMES/krv2";
    QTest::newRow("folder-name-that-is-a-file")
        << gameFolder << QStringList{"prefix/drive_c/krv2"} << "prefix" << "home";
    QTest::newRow("drive-c-moved-elsewhere")
        << gameFolder << QStringList{"prefix/dosdevices/c: -> ../../games/c", "games/c/Krv2/", "prefix/drive_c/krv2/"}
        << "prefix" << "games/c/Krv2";
    QTest::newRow("drive-c-link-to-nowhere")
        << gameFolder << QStringList{"prefix/dosdevices/c: -> ../gone", "prefix/drive_c/krv2/"} << "prefix" << "home";
    QTest::newRow("other-drive-through-its-link")
        << "D:\\krv2" << QStringList{"prefix/dosdevices/d: -> ../../cdrom", "cdrom/krv2/"} << "prefix" << "cdrom/krv2";
    QTest::newRow("other-drive-without-a-link")
        << "D:\\krv2" << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "home";
    QTest::newRow("prefix-missing-the-folder-uses-the-default-prefix")
        << gameFolder << QStringList{"prefix/drive_c/", "home/.wine/drive_c/krv2/", defaultLink} << "prefix"
        << "home/.wine/drive_c/krv2";
    QTest::newRow("prefix-before-the-default-prefix")
        << gameFolder << QStringList{"prefix/drive_c/krv2/", "home/.wine/drive_c/krv2/"} << "prefix"
        << "prefix/drive_c/krv2";
    QTest::newRow("missing-prefix-uses-the-default-prefix")
        << gameFolder << QStringList{"home/.wine/drive_c/krv2/", defaultLink} << "prefix" << "home/.wine/drive_c/krv2";
    QTest::newRow("prefix-that-is-a-file")
        << gameFolder << QStringList{"prefix", "home/.wine/drive_c/krv2/"} << "prefix" << "home/.wine/drive_c/krv2";
    QTest::newRow("prefix-that-is-a-file-and-no-default-prefix")
        << gameFolder << QStringList{"prefix"} << "prefix" << "home";
    QTest::newRow("unset-prefix-uses-the-default-prefix")
        << gameFolder << QStringList{"home/.wine/drive_c/KRV2/", defaultLink} << unset << "home/.wine/drive_c/KRV2";
    QTest::newRow("empty-prefix-uses-the-default-prefix")
        << gameFolder << QStringList{"home/.wine/drive_c/krv2/"} << "" << "home/.wine/drive_c/krv2";
    QTest::newRow("unset-prefix-and-no-default-prefix") << gameFolder << QStringList{} << unset << "home";
    QTest::newRow("empty-prefix-and-default-prefix-missing-the-folder")
        << gameFolder << QStringList{"home/.wine/drive_c/"} << "" << "home";
    QTest::newRow("prefix-missing-everything") << gameFolder << QStringList{"prefix/"} << "prefix" << "home";
    QTest::newRow("not-a-windows-folder") << "krv2" << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "home";
}

void tst_WineFolder::mapsTheWindowsFolderIntoAPrefix()
{
    QFETCH(QString, windowsFolder);
    QFETCH(QStringList, layout);
    QFETCH(QString, winePrefix);
    QFETCH(QString, expected);

    makeLayout(m_root->path(), layout);
    if (!makeLinks(m_root->path(), layout))
        QSKIP("This row needs the symbolic links of a Wine prefix, such as dosdevices/c:, which this system "
              "cannot make: Windows allows no colon in a name, and Wine 8 makes no links");

    QCOMPARE(asTheSystemComparesNames(editor::wineStartFolder(windowsFolder, underRoot(winePrefix), home())),
             asTheSystemComparesNames(expectedFolder(expected)));
}

void tst_WineFolder::loadStartsInThePrefixOfTheEnvironment_data()
{
    QTest::addColumn<QString>("winePrefix"); // under the scratch folder; null when unset
    QTest::addColumn<QString>("expected");

    QTest::newRow("prefix-set") << "prefix" << "prefix/drive_c/KRV2";
    QTest::newRow("prefix-unset") << QString() << "home/.wine/drive_c/krv2";
    QTest::newRow("prefix-empty") << "" << "home/.wine/drive_c/krv2";
}

// What the player sees: pressing Load under Wine opens the dialog in the game's folder.
void tst_WineFolder::loadStartsInThePrefixOfTheEnvironment()
{
    QFETCH(QString, winePrefix);
    QFETCH(QString, expected);

    makeLayout(m_root->path(), {"prefix/drive_c/KRV2/", "home/.wine/drive_c/krv2/"});
    qputenv("HOME", home().toLocal8Bit());
    if (winePrefix.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", underRoot(winePrefix).toLocal8Bit());

    EditorFixture editor;
    editor.open(QString());

    QCOMPARE(editor.fileChooser.requests.size(), 1);
    // A Windows program finds C:\krv2 itself, and never looks into Wine's prefixes.
    QCOMPARE(editor.fileChooser.requests[0].folder, onWindows() ? QDir::homePath() : expectedFolder(expected));
}

QTEST_MAIN(tst_WineFolder)
#include "tst_winefolder.moc"
