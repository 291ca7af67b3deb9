/*
 * Builds small trees of folders, files and symbolic links in a scratch folder and checks which
 * folder platform::wineStartFolder picks for a Windows path, given a Wine prefix and a home
 * folder. A table row names its tree in a short text notation; makeLayout creates the folders and
 * files first, then makeLinks adds the links, whose parent folders must exist by then. The answer
 * is compared with the expected folder after links are resolved, or with the home folder itself
 * where no prefix holds the game. Another test goes through the environment and the editor's file
 * dialog, and a benchmark repeats the search among many prefixes.
 */
#include "editorfixture.h"
#include "savefixture.h"
#include "systemfiles.h"
#include "winefolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString gameFolder = QStringLiteral("C:\\krv2");

// The spaces belong to both separators, so a "-" or "@" inside a name does not split an entry.
const QString linkArrow = QStringLiteral(" -> ");
const QString writtenMark = QStringLiteral(" @ ");

// Gives the file the modification time `hours` after `start`.
void setWritten(const QString &path, const QDateTime &start, int hours)
{
    // Setting a time needs an open file. ReadWrite keeps the content already there, where
    // WriteOnly alone would empty it.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(path));
    QVERIFY(file.setFileTime(start.addSecs(hours * 3600), QFileDevice::FileModificationTime));
}

// Makes each entry of `layout` under `root`: "a/b/" is a folder, "a -> b" a symbolic link to b (here
// only the folder that holds it; makeLinks makes the link), anything else an ordinary file, which
// "a @ 2" writes two hours from now: later than every folder made, so it decides when its folder
// was written.
void makeLayout(const QString &root, const QStringList &layout)
{
    const QDir dir(root);
    // Read once for the whole layout, so that "@ 1" and "@ 2" lie exactly an hour apart however
    // long the files take to make.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &entry : layout) {
        if (entry.endsWith(u'/')) {
            QVERIFY2(dir.mkpath(entry), qPrintable(entry));
        } else {
            // A separator that is absent leaves the text whole, so one expression serves all three
            // forms: "home/Games/a/drive_c/krv2/game1.sav @ 1" gives the path up to "game1.sav",
            // and "prefix/dosdevices/c: -> ../drive_c" gives "prefix/dosdevices/c:".
            const QString name = entry.section(linkArrow, 0, 0).section(writtenMark, 0, 0);
            // For a bare name such as "prefix" the path is ".", the scratch folder itself, which
            // exists already.
            QVERIFY(dir.mkpath(QFileInfo(name).path()));
            if (!entry.contains(linkArrow))
                savefixture::writeFile(dir.filePath(name), "not a folder");
            // Comes after the write, which would otherwise set the time back to the present.
            if (entry.contains(writtenMark))
                setWritten(dir.filePath(name), now, entry.section(writtenMark, 1).toInt());
        }
    }
}

// Makes the symbolic links "a -> b" of `layout` under `root`; false where the system makes none.
[[nodiscard]] bool makeLinks(const QString &root, const QStringList &layout)
{
    // Run after makeLayout. The target is passed on as written, so a relative one counts from the
    // folder that holds the link: "../drive_c" in prefix/dosdevices means prefix/drive_c.
    const QDir dir(root);
    for (const QString &entry : layout) {
        if (entry.contains(linkArrow)
            && !systemfiles::makeSymbolicLink(entry.section(linkArrow, 1), dir.filePath(entry.section(linkArrow, 0, 0))))
            return false;
    }
    // Also the answer for a layout that has no links, so such rows run on systems that cannot make
    // them.
    return true;
}

// Windows finds a folder by its name in any case, so an answer may spell the name as it was asked.
[[nodiscard]] QString asTheSystemComparesNames(const QString &path)
{
    return onWindows() ? path.toCaseFolded() : path;
}

} // namespace

// Qt Test runs the private slots: one ending in _data fills the table for the slot of the same
// name without that ending, which then runs once a row, with init before it.
class tst_WineFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void mapsTheWindowsFolderIntoAPrefix_data();
    void mapsTheWindowsFolderIntoAPrefix();
    void loadStartsInThePrefixOfTheEnvironment_data();
    void loadStartsInThePrefixOfTheEnvironment();
    void findingTheGameAmongManyPrefixes_data();
    void findingTheGameAmongManyPrefixes();

private:
    [[nodiscard]] QString home() const { return m_root->filePath(QStringLiteral("home")); }
    /// `relative` under the scratch folder; the empty text and a null text stay as they are.
    [[nodiscard]] QString underRoot(const QString &relative) const
    {
        // Joining an empty text to the root would name the scratch folder itself and turn "no
        // prefix" into a prefix. Returning the argument also keeps null apart from empty, which
        // the environment test relies on.
        return relative.isEmpty() ? relative : m_root->filePath(relative);
    }
    /// The folder a row expects: "home", or a folder under the scratch folder with its links resolved.
    [[nodiscard]] QString expectedFolder(const QString &expected) const
    {
        // The fallback is compared as it was passed in, links unresolved. Other answers are
        // compared in resolved form, so a row with a moved drive C names the real folder.
        // canonicalFilePath is empty for a missing path, so an expected folder must be one that
        // the layout makes.
        return expected == QStringLiteral("home") ? home() : QFileInfo(underRoot(expected)).canonicalFilePath();
    }

    // Owns the current row's tree; QTemporaryDir removes it from the disk when destroyed.
    std::unique_ptr<QTemporaryDir> m_root;
};

void tst_WineFolder::init()
{
    // Replacing the pointer deletes the previous row's tree, so no row sees folders left by
    // another.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // Some rows put nothing under home, yet the search still gets it as an existing folder.
    QVERIFY(QDir().mkpath(home()));
}

void tst_WineFolder::mapsTheWindowsFolderIntoAPrefix_data()
{
    QTest::addColumn<QString>("windowsFolder");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("winePrefix"); // under the scratch folder; null when unset
    QTest::addColumn<QString>("expected");

    // A null text, as distinct from the "" that other rows use for a prefix that is set but empty.
    const QString unset;
    const QString defaultLink = QStringLiteral("home/.wine/dosdevices/c: -> ../drive_c");

    QTest::newRow("prefix-holds-the-folder")
        << gameFolder << QStringList{"prefix/drive_c/krv2/", "prefix/dosdevices/c: -> ../drive_c"}
        << "prefix" << "prefix/drive_c/krv2";
    // With no dosdevices folder, drive C is taken to be the prefix's drive_c.
    QTest::newRow("prefix-without-drive-links")
        << gameFolder << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "prefix/drive_c/krv2";
    QTest::newRow("folder-in-capitals")
        << gameFolder << QStringList{"prefix/drive_c/KRV2/"} << "prefix" << "prefix/drive_c/KRV2";
    QTest::newRow("folder-in-mixed-case")
        << gameFolder << QStringList{"prefix/drive_c/Krv2/"} << "prefix" << "prefix/drive_c/Krv2";
    // Where names differ by case, both folders exist and the spelling asked for must win, although
    // the other one is made first.
    QTest::newRow("exact-case-before-other-cases")
        << gameFolder << QStringList{"prefix/drive_c/KRV2/", "prefix/drive_c/krv2/"} << "prefix" << "prefix/drive_c/krv2";
    QTest::newRow("windows-name-in-capitals")
        << "C:\\KRV2" << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "prefix/drive_c/krv2";
    // Case is ignored at each level separately: "Games" matches GAMES while "Krv2" matches krv2.
    // The small drive letter and the closing backslash must not matter either.
    QTest::newRow("deeper-folder-any-case")
        << "c:\\Games\\Krv2\\" << QStringList{"prefix/drive_c/GAMES/krv2/"} << "prefix" << "prefix/drive_c/GAMES/krv2";
    // No closing slash, so makeLayout writes krv2 as an ordinary file; a matching name alone is
    // not enough.
    QTest::newRow("folder-name-that-is-a-file")
        << gameFolder << QStringList{"prefix/drive_c/krv2"} << "prefix" << "home";
    // From prefix/dosdevices, "../../games/c" leads to games/c. The link outranks drive_c, which
    // holds a krv2 of its own as a decoy.
    QTest::newRow("drive-c-moved-elsewhere")
        << gameFolder << QStringList{"prefix/dosdevices/c: -> ../../games/c", "games/c/Krv2/", "prefix/drive_c/krv2/"}
        << "prefix" << "games/c/Krv2";
    // A broken link still counts as the drive's location: drive_c must not step in for it.
    QTest::newRow("drive-c-link-to-nowhere")
        << gameFolder << QStringList{"prefix/dosdevices/c: -> ../gone", "prefix/drive_c/krv2/"} << "prefix" << "home";
    QTest::newRow("other-drive-through-its-link")
        << "D:\\krv2" << QStringList{"prefix/dosdevices/d: -> ../../cdrom", "cdrom/krv2/"} << "prefix" << "cdrom/krv2";
    // drive_c stands in for drive C alone, so its krv2 is no answer for D.
    QTest::newRow("other-drive-without-a-link")
        << "D:\\krv2" << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "home";
    // The search goes on to home/.wine when the given prefix exists but lacks the folder.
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
    // Without a drive letter there is nothing to map, even though drive_c holds a folder of that
    // name.
    QTest::newRow("not-a-windows-folder") << "krv2" << QStringList{"prefix/drive_c/krv2/"} << "prefix" << "home";

    // Game launchers make a prefix for each game.
    QTest::newRow("lutris")
        << gameFolder << QStringList{"home/Games/korvanth-ii/drive_c/krv2/"} << unset
        << "home/Games/korvanth-ii/drive_c/krv2";
    QTest::newRow("heroic")
        << gameFolder << QStringList{"home/Games/Heroic/Prefixes/Korvanth II/drive_c/krv2/"} << unset
        << "home/Games/Heroic/Prefixes/Korvanth II/drive_c/krv2";
    // Here the prefix lies one level deeper than in the row above, so both depths have to be
    // searched.
    QTest::newRow("heroic-default-folder")
        << gameFolder << QStringList{"home/Games/Heroic/Prefixes/default/Korvanth II/drive_c/krv2/"} << unset
        << "home/Games/Heroic/Prefixes/default/Korvanth II/drive_c/krv2";
    QTest::newRow("bottles")
        << gameFolder << QStringList{"home/.local/share/bottles/bottles/Korvanth-II/drive_c/krv2/"} << unset
        << "home/.local/share/bottles/bottles/Korvanth-II/drive_c/krv2";
    QTest::newRow("bottles-flatpak")
        << gameFolder << QStringList{"home/.var/app/com.usebottles.bottles/data/bottles/bottles/Games/drive_c/krv2/"}
        << unset << "home/.var/app/com.usebottles.bottles/data/bottles/bottles/Games/drive_c/krv2";
    QTest::newRow("steam-proton")
        << gameFolder << QStringList{"home/.local/share/Steam/steamapps/compatdata/4087/pfx/drive_c/krv2/"} << unset
        << "home/.local/share/Steam/steamapps/compatdata/4087/pfx/drive_c/krv2";
    QTest::newRow("steam-proton-in-dot-steam")
        << gameFolder << QStringList{"home/.steam/steam/steamapps/compatdata/4087/pfx/drive_c/krv2/"} << unset
        << "home/.steam/steam/steamapps/compatdata/4087/pfx/drive_c/krv2";
    QTest::newRow("steam-proton-flatpak")
        << gameFolder
        << QStringList{"home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/4087/pfx/"
                       "drive_c/krv2/"}
        << unset
        << "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/4087/pfx/drive_c/krv2";
    QTest::newRow("playonlinux")
        << gameFolder << QStringList{"home/.PlayOnLinux/wineprefix/Korvanth_II/drive_c/krv2/"} << unset
        << "home/.PlayOnLinux/wineprefix/Korvanth_II/drive_c/krv2";
    QTest::newRow("crossover")
        << gameFolder << QStringList{"home/.cxoffice/Korvanth II/drive_c/krv2/"} << unset
        << "home/.cxoffice/Korvanth II/drive_c/krv2";
    QTest::newRow("launcher-prefix-names-in-any-case")
        << "C:\\Games\\KRV2" << QStringList{"home/Games/korvanth-ii/drive_c/games/Krv2/"} << unset
        << "home/Games/korvanth-ii/drive_c/games/Krv2";
    // Four steps up from home/Games/korvanth-ii/dosdevices pass korvanth-ii, Games and home and
    // reach the scratch folder, hence games/c. A launcher's prefix follows its drive links just as
    // WINEPREFIX does.
    QTest::newRow("launcher-prefix-with-drive-c-moved-elsewhere")
        << gameFolder
        << QStringList{"home/Games/korvanth-ii/dosdevices/c: -> ../../../../games/c", "games/c/Krv2/",
                       "home/Games/korvanth-ii/drive_c/krv2/"}
        << unset << "games/c/Krv2";
    QTest::newRow("launcher-prefix-without-the-game-beside-one-with-it")
        << gameFolder
        << QStringList{"home/Games/another-game/drive_c/other/", "home/.cxoffice/korvanth/drive_c/krv2/"} << unset
        << "home/.cxoffice/korvanth/drive_c/krv2";
    QTest::newRow("no-launcher-prefix-holds-the-game")
        << gameFolder << QStringList{"home/Games/another-game/drive_c/other/", "home/.cxoffice/office/drive_c/"}
        << unset << "home";
    // Both folders are made at nearly the same moment; the save dated two hours ahead in b beats
    // the one dated one hour ahead in a.
    QTest::newRow("two-prefixes-the-later-written-wins")
        << gameFolder
        << QStringList{"home/Games/a/drive_c/krv2/game1.sav @ 1", "home/Games/b/drive_c/krv2/game1.sav @ 2"}
        << unset << "home/Games/b/drive_c/krv2";
    // The later save is listed first here and second in the row above, so the order of making
    // cannot explain both results.
    QTest::newRow("two-launchers-the-later-written-wins")
        << gameFolder
        << QStringList{"home/.local/share/bottles/bottles/k/drive_c/krv2/game1.sav @ 2",
                       "home/.cxoffice/k/drive_c/krv2/game1.sav @ 1"}
        << unset << "home/.local/share/bottles/bottles/k/drive_c/krv2";
    // Rank comes before date: the launcher's save is dated an hour ahead, yet the prefix that was
    // asked for wins.
    QTest::newRow("wine-prefix-before-a-later-written-launcher-prefix")
        << gameFolder << QStringList{"prefix/drive_c/krv2/", "home/Games/k/drive_c/krv2/game1.sav @ 1"} << "prefix"
        << "prefix/drive_c/krv2";
    QTest::newRow("default-prefix-before-a-later-written-launcher-prefix")
        << gameFolder << QStringList{"home/.wine/drive_c/krv2/", "home/Games/k/drive_c/krv2/game1.sav @ 1"} << unset
        << "home/.wine/drive_c/krv2";
    QTest::newRow("wine-prefix-missing-the-folder-uses-a-launcher-prefix")
        << gameFolder << QStringList{"prefix/drive_c/", "home/Games/k/drive_c/krv2/"} << "prefix"
        << "home/Games/k/drive_c/krv2";
}

void tst_WineFolder::mapsTheWindowsFolderIntoAPrefix()
{
    QFETCH(QString, windowsFolder);
    QFETCH(QStringList, layout);
    QFETCH(QString, winePrefix);
    QFETCH(QString, expected);

    // Before makeLinks, which needs the dosdevices folders that this call makes.
    makeLayout(m_root->path(), layout);
    if (!makeLinks(m_root->path(), layout))
        QSKIP("This row needs the symbolic links of a Wine prefix, such as dosdevices/c:, which this system "
              "cannot make: Windows allows no colon in a name, and Wine 8 makes no links");

    QCOMPARE(asTheSystemComparesNames(
                 platform::wineStartFolder(windowsFolder, underRoot(winePrefix), home())),
             asTheSystemComparesNames(expectedFolder(expected)));
}

void tst_WineFolder::loadStartsInThePrefixOfTheEnvironment_data()
{
    QTest::addColumn<QString>("winePrefix"); // under the scratch folder; null when unset
    QTest::addColumn<QString>("expected");

    // The two prefixes spell the folder differently, KRV2 and krv2, and both exist in every row,
    // so the result shows which one was used.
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
    // The variables are set before the editor is created, so whatever it reads of them is this
    // row's.
    qputenv("HOME", home().toLocal8Bit());
    // Unset and empty are separate cases: null removes the variable, while "" passes through
    // underRoot unchanged and is set as an empty value.
    if (winePrefix.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", underRoot(winePrefix).toLocal8Bit());

    EditorFixture editor;
    editor.open(QString());

    // Checked first, since QCOMPARE leaves the test on failure and the next comparison reads
    // requests[0].
    QCOMPARE(editor.fileChooser.requests.size(), 1);
    // A Windows program finds C:\krv2 itself, and never looks into Wine's prefixes.
    QCOMPARE(editor.fileChooser.requests[0].folder, onWindows() ? QDir::homePath() : expectedFolder(expected));
}

void tst_WineFolder::findingTheGameAmongManyPrefixes_data()
{
    QTest::addColumn<int>("prefixes");

    // Two sizes, so that the timings show how the cost grows with the number of prefixes.
    QTest::newRow("ten-steam-prefixes") << 10;
    QTest::newRow("three-hundred-steam-prefixes") << 300;
}

// Steam keeps a prefix for every game it has run through Proton, so a player may have hundreds,
// each with a Windows of its own in drive C: that the search must not enter.
void tst_WineFolder::findingTheGameAmongManyPrefixes()
{
    QFETCH(int, prefixes);

    // The one folder that matches; the prefixes added below hold just drive_c/windows, so none of
    // them can be the answer.
    QStringList layout{QStringLiteral("home/Games/korvanth-ii/drive_c/krv2/")};
    for (int i = 0; i < prefixes; ++i)
        layout += QStringLiteral("home/.local/share/Steam/steamapps/compatdata/%1/pfx/drive_c/windows/").arg(i);
    makeLayout(m_root->path(), layout);

    // Declared outside the benchmark, whose body may run many times; the last result is checked
    // afterwards, so a fast but wrong search still fails.
    QString found;
    QBENCHMARK {
        found = platform::wineStartFolder(gameFolder, QString(), home());
    }
    QCOMPARE(asTheSystemComparesNames(found),
             asTheSystemComparesNames(expectedFolder(QStringLiteral("home/Games/korvanth-ii/drive_c/krv2"))));
}

// The class is declared in this source file, so its moc output is included below, after the full
// declaration.
QTEST_MAIN(tst_WineFolder)
#include "tst_winefolder.moc"
