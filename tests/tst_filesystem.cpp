/*
 * Runs LocalFileSystem against real files in a temporary folder: reading and writing in place,
 * existence queries, copying a save to a backup, and error descriptions. Many tests prepare files,
 * turn a thrown files::Failure into text with failureOf, and compare that text and the folder's
 * entries with what is expected. The table-driven copy tests repeat their cases for each entry of
 * copyWays and go through copyOutcome, which also notices files left open. What a system cannot
 * provide is asked for first and turns the row into a skip.
 */
#include "failure.h"
#include "filesystemerror.h"
#include "localfilesystem.h"
#include "savefixture.h"
#include "systemfiles.h"

#ifdef Q_OS_WIN
#include "win32calls.h"
#endif

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using files::LocalFileSystem;
using savefixture::readFile;
using savefixture::writeFile;
using systemfiles::Special;

namespace {

const QString notFound = QStringLiteral("The file or folder was not found.");
const QString folderInTheWay = QStringLiteral("A folder is in the way.");
const QString inUse = QStringLiteral("The file is in use by another program.");
const QString notOrdinaryFile = QStringLiteral("This is not an ordinary file.");
// Not a text of the file system: copyOutcome throws it itself, so that one string can tell
// success, a file already there and a failure apart.
const QString fileLeftThere = QStringLiteral("no copy: a file already bore the name");

// Returns the description of the failure, or an empty string when the call went through. Only
// files::Failure is caught; another exception passes on to the caller.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const files::Failure &failure) {
        return failure.description();
    }
    return {};
}

// A copy is made as a file without a name until it is complete (on Windows, a file deleted when
// its handle closes, linked to its name), or, on a file system without such files or where /proc
// cannot name one (on Windows, where there are no links and the mark for deletion is refused or a
// marked file cannot be renamed), under a hidden name; the copy tests run every way.
enum class CopyWay { UnnamedFile, UnnamedFileThatCannotBeNamed, HiddenName };

// The suffix is appended to a row's name, so that the same case has a different name for each way.
struct CopyWayRow
{
    const char *rowSuffix;
    CopyWay way;
};
// Tables that loop over this array pick up a new entry by themselves, but copyOutcome needs a case
// for it as well.
constexpr CopyWayRow copyWays[] = {{"-unnamed-file", CopyWay::UnnamedFile},
                                   {"-unnamed-file-without-proc", CopyWay::UnnamedFileThatCannotBeNamed},
                                   {"-hidden-name", CopyWay::HiddenName}};

// Called before the other columns are added, because the values streamed into a row must follow
// the order of the columns and each row starts with the way.
void addCopyWayColumn()
{
    QTest::addColumn<CopyWay>("way");
}

// Why this system cannot copy the way a row names, or empty where it can.
QString whyCannotCopy(CopyWay way)
{
    // The way whose file cannot be named still starts with an unnamed file, so it needs the same
    // support; only the hidden name asks for nothing special.
    return way == CopyWay::HiddenName ? QString() : systemfiles::whyNot(Special::UnnamedFiles);
}

// An ordinary file that then gets the mark its kind names, see mark() and holdIfHeld().
bool isMarkedFile(const QString &kind)
{
    return kind == u"hidden-file" || kind == u"system-file" || kind == u"read-only-file" || kind == u"held-file";
}

// Gives a file the mark that a row's kind names; yes when it has it.
bool mark(const QString &kind, const QString &path)
{
    // The kind is matched by its beginning. A kind without a mark, held-file among them, falls
    // through to true, so callers can pass any row's kind and verify the result.
    if (kind.startsWith(u"hidden"))
        return systemfiles::makeHidden(path);
    if (kind.startsWith(u"system"))
        return systemfiles::makeSystemFile(path);
    if (kind.startsWith(u"read-only"))
        return systemfiles::makeReadOnly(path);
    return true;
}

// Another program's hold on the file, keeping everyone else out, for the rows that want one.
std::unique_ptr<systemfiles::HeldFile> holdIfHeld(const QString &kind, const QString &path)
{
    // Null is the expected result for any other kind, so callers accept it only when the kind is
    // not held-file. The returned object has to be kept for as long as the hold is wanted.
    if (kind != u"held-file")
        return {};
    return systemfiles::holdOpen(path, systemfiles::Denying::Everything);
}

// Why this system cannot make what a row of that kind needs, or empty where it can.
QString whyCannotMake(const QString &kind)
{
    // Matched anywhere in the kind, so link-to-file and dangling-link both need symbolic links. A
    // kind that matches nothing, such as folder or device, is never skipped here.
    if (kind.contains(u"link"))
        return systemfiles::whyNot(Special::SymbolicLinks);
    if (kind.contains(u"pipe"))
        return systemfiles::whyNot(Special::NamedPipes);
    if (kind.contains(u"hidden") || kind.contains(u"system"))
        return systemfiles::whyNot(Special::FileAttributes);
    if (kind.contains(u"held"))
        return systemfiles::whyNot(Special::ShareModes);
    return {};
}

} // namespace

// The tests share only m_dir and m_fileSystem. The folder is replaced before every test, so no
// test may count on files made by an earlier one.
class tst_FileSystem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each row of its table.
    void init();

    void writingKeepsEveryOtherByte();
    void writingPastTheEndLengthens();
    void writingNeverCreatesAFile();
    void readingPastTheEndReadsZero();
    void openingWhatIsNoOrdinaryFile_data();
    void openingWhatIsNoOrdinaryFile();
    void existence_data();
    void existence();
    void copyIsComplete_data();
    void copyIsComplete();
    void copyKeepsThePermissionBits_data();
    void copyKeepsThePermissionBits();
    void copyNeverReplacesWhatStandsUnderTheName_data();
    void copyNeverReplacesWhatStandsUnderTheName();
    void copyOfAMissingFileMakesNothing();
    void copyFailingPartWayLeavesNothing_data();
    void copyFailingPartWayLeavesNothing();
    void copyKilledAtAnyCallLeavesNothingButTheCompleteBackup();
    void copyFlushesTheFolderOnceTheBackupIsNamed();
    void accessDenied();
    void descriptionsAreDistinct();
    void copyIsAnOrdinaryFileInSight();
    void copyInProgressIsOutOfSight();
    void backupNameNeverBearsAHiddenFile();
    void anotherProgramsHold_data();
    void anotherProgramsHold();
    void writingAReadOnlyFileIsDenied();
    void systemErrorDescriptions_data();
    void systemErrorDescriptions();

private:
    [[nodiscard]] QString path(const QString &name) const { return m_dir->filePath(name); }
    // Hidden and System make leftovers visible that a plain listing would omit, such as a copy
    // under a hidden name, a pipe or a dangling link. QDir sorts by name by default, which is the
    // order the expected lists are written in.
    [[nodiscard]] QStringList entries() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Empty when the copy was made, fileLeftThere when a file already bore the name, else the
    // description of the copy's failure.
    [[nodiscard]] QString copyOutcome(const QString &source, const QString &target, CopyWay way);

    std::unique_ptr<QTemporaryDir> m_dir;
    LocalFileSystem m_fileSystem;
};

void tst_FileSystem::init()
{
    // Assigning a new folder destroys the previous one, which removes it from the disk with its
    // contents.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString tst_FileSystem::copyOutcome(const QString &source, const QString &target, CopyWay way)
{
    // A file the copy left open would show here, as would one left on the disk in entries().
    const auto copy = [&] {
        // Counted before and after, so files that were open already cancel out and only those left
        // by the copy remain.
        const int openBefore = systemfiles::openFileCount();
        const QString description = failureOf([&] {
            // A file already there is reported by the return value, not by an exception; throwing
            // here brings it back through failureOf like any other outcome.
            if (m_fileSystem.copy(source, target) == files::CopyOutcome::FileAlreadyThere)
                throw files::Failure(fileLeftThere);
        });
        const int leftOpen = systemfiles::openFileCount() - openBefore;
        // The addition makes a comparison fail even after a successful copy: with one file left
        // open, the result is " (files left open: 1)" instead of an empty string.
        return leftOpen == 0 ? description : description + QStringLiteral(" (files left open: %1)").arg(leftOpen);
    };
    // The two other ways run the same lambda inside a helper, so the changed conditions and the
    // count of open files cover the same call.
    switch (way) {
    case CopyWay::UnnamedFile:
        return copy();
    case CopyWay::UnnamedFileThatCannotBeNamed:
        return systemfiles::withUnnamedFilesThatCannotBeNamed(copy);
    case CopyWay::HiddenName:
        return systemfiles::withoutUnnamedFiles(copy);
    }
    // Each enumerator returns above. Without a default label, the compiler can warn when a new one
    // has no case.
    Q_UNREACHABLE();
}

void tst_FileSystem::writingKeepsEveryOtherByte()
{
    const QByteArray before = savefixture::canaryBytes(600);
    writeFile(path(QStringLiteral("a.sav")), before);

    const auto file = m_fileSystem.openForWriting(path(QStringLiteral("a.sav")));
    // The four bytes at 596 to 599 end exactly at the file's 600th byte, so the length must stay
    // the same. The next write goes back to offset 0, which shows that offsets count from the
    // start and not from the last write.
    file->writeAt(596, QByteArray("\x01\x02\x03\xAB"));
    file->writeAt(0, QByteArray("\xCD"));
    file->close();

    QByteArray expected = before;
    expected.replace(596, 4, "\x01\x02\x03\xAB");
    expected[0] = char(0xCD);
    QCOMPARE(readFile(path(QStringLiteral("a.sav"))), expected);
}

void tst_FileSystem::writingPastTheEndLengthens()
{
    writeFile(path(QStringLiteral("short.sav")), QByteArray(10, 'x'));

    const auto file = m_fileSystem.openForWriting(path(QStringLiteral("short.sav")));
    // The file ends at 10, so the write at 20 leaves a gap: bytes 10 to 19 must read as zero, and
    // the file grows to 24 bytes.
    file->writeAt(20, QByteArray("\x7F\x7E\x7D\x7C"));
    file->close();

    QCOMPARE(readFile(path(QStringLiteral("short.sav"))), QByteArray(10, 'x') + QByteArray(10, '\0') + "\x7F\x7E\x7D\x7C");
}

void tst_FileSystem::writingNeverCreatesAFile()
{
    const QString missing = path(QStringLiteral("missing.sav"));
    QCOMPARE(failureOf([&] { (void)m_fileSystem.openForWriting(missing); }), notFound);
    // The failure alone is not enough: a call could create the file and fail afterwards.
    QVERIFY(!QFile::exists(missing));
}

void tst_FileSystem::readingPastTheEndReadsZero()
{
    // The length is given wherever the bytes may hold zeros, because a QByteArray built from a
    // plain literal ends at the first zero.
    writeFile(path(QStringLiteral("tiny.sav")), QByteArray("\x01\x02", 2));

    const auto file = m_fileSystem.openForReading(path(QStringLiteral("tiny.sav")));
    QCOMPARE(file->readAt(1, 1), QByteArray("\x02"));
    // Starts inside the file and runs past its end: two real bytes, then two zeros. The read at
    // 500 lies wholly outside and still returns the full four bytes.
    QCOMPARE(file->readAt(0, 4), QByteArray("\x01\x02\x00\x00", 4));
    QCOMPARE(file->readAt(500, 4), QByteArray(4, '\0'));
    file->close();
    // Reading past the end must not lengthen the file.
    QCOMPARE(readFile(path(QStringLiteral("tiny.sav"))), QByteArray("\x01\x02", 2));
}

// Each kind has a description of its own, so the caller learns whether the path is missing, a
// folder or something else that is no ordinary file.
void tst_FileSystem::openingWhatIsNoOrdinaryFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("forWriting");
    QTest::addColumn<QString>("description");

    QTest::newRow("folder-for-reading") << "folder" << false << folderInTheWay;
    QTest::newRow("folder-for-writing") << "folder" << true << folderInTheWay;
    QTest::newRow("named-pipe-for-reading") << "pipe" << false << "This is not an ordinary file.";
    QTest::newRow("missing-for-reading") << "missing" << false << notFound;
    QTest::newRow("device-for-reading") << "device" << false << notOrdinaryFile;
    QTest::newRow("device-for-writing") << "device" << true << notOrdinaryFile;
}

void tst_FileSystem::openingWhatIsNoOrdinaryFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, forWriting);
    QFETCH(QString, description);

    // Asked before anything is made, so that a system without pipes skips the row instead of
    // failing to set it up.
    SKIP_IF_CANNOT(whyCannotMake(kind));
    QString target = path(QStringLiteral("slot.sav"));
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(target));
    if (kind == u"pipe")
        QVERIFY(systemfiles::makeNamedPipe(target));
    // A device is not made but looked up, so its path takes the place of slot.sav. For the missing
    // kind nothing is done, and slot.sav stays absent.
    if (kind == u"device")
        target = systemfiles::deviceIn(m_dir->path());

    // A pipe with no writer would block a plain open for ever.
    QCOMPARE(failureOf([&] {
                 if (forWriting)
                     (void)m_fileSystem.openForWriting(target);
                 else
                     (void)m_fileSystem.openForReading(target);
             }),
             description);
}

// Four questions are put to the same path, and the columns show where the answers part: a hidden
// file is an ordinary file but not in sight, and a folder is something but no file.
void tst_FileSystem::existence_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ordinaryFile");
    QTest::addColumn<bool>("inSight"); // an ordinary file that the system does not hide
    QTest::addColumn<bool>("anything"); // a name that stands for anything at all
    QTest::addColumn<bool>("theFile");  // the file real.sav itself, by whatever path

    QTest::newRow("file") << "file" << true << true << true << true;
    QTest::newRow("empty-file") << "empty-file" << true << true << true << false;
    QTest::newRow("folder") << "folder" << false << false << true << false;
    QTest::newRow("missing") << "missing" << false << false << false << false;
    // Links are followed: a link to a file answers as the file does, and a link to a folder as the
    // folder.
    QTest::newRow("link-to-file") << "link-to-file" << true << true << true << true;
    QTest::newRow("link-to-folder") << "link-to-folder" << false << false << true << false;
    // A dangling link leads to nothing and counts as absent. The loop below cannot be followed to
    // an end, and counts as something that stands there.
    QTest::newRow("dangling-link") << "dangling-link" << false << false << false << false;
    QTest::newRow("link-loop") << "link-loop" << false << false << true << false;
    QTest::newRow("named-pipe") << "pipe" << false << false << true << false;
    QTest::newRow("below-a-file") << "below-a-file" << false << false << false << false;
    QTest::newRow("empty-path") << "empty-path" << false << false << false << false;
    QTest::newRow("hidden-file") << "hidden-file" << true << false << true << false;
    QTest::newRow("system-file") << "system-file" << true << false << true << false;
    QTest::newRow("read-only-file") << "read-only-file" << true << true << true << false;
    // A hold that keeps everyone else out must not make the file look absent, nor stop the
    // comparison with real.sav.
    QTest::newRow("file-held-by-another-program") << "held-file" << true << true << true << false;
    QTest::newRow("device") << "device" << false << false << true << false;
    // Named so for whyCannotMake, which takes every "link" for a symbolic one.
    QTest::newRow("hard-link-to-file") << "second-name-of-file" << true << true << true << true;
    // Equal contents do not make two files the same one.
    QTest::newRow("copy-of-file") << "copy-of-file" << true << true << true << false;
    // The text real* would match real.sav if it were used as a search pattern; it has to be taken
    // as a literal name.
    QTest::newRow("name-with-wildcard") << "wildcard" << false << false << false << false;
}

void tst_FileSystem::existence()
{
    QFETCH(QString, kind);
    QFETCH(bool, ordinaryFile);
    QFETCH(bool, inSight);
    QFETCH(bool, anything);
    QFETCH(bool, theFile);
    SKIP_IF_CANNOT(whyCannotMake(kind));

    // Made for every row, as each path is compared with real.sav at the end.
    writeFile(path(QStringLiteral("real.sav")), "data");
    QVERIFY(QDir().mkdir(path(QStringLiteral("folder"))));
    // Stays unmade for the missing kind, which has no branch below.
    QString asked = path(QStringLiteral("asked.sav"));
    if (kind == u"file")
        asked = path(QStringLiteral("real.sav"));
    else if (kind == u"empty-file")
        writeFile(asked, {});
    else if (kind == u"folder")
        asked = path(QStringLiteral("folder"));
    else if (kind == u"link-to-file")
        QVERIFY(systemfiles::makeSymbolicLink(path(QStringLiteral("real.sav")), asked));
    else if (kind == u"second-name-of-file")
        QVERIFY(systemfiles::makeHardLink(path(QStringLiteral("real.sav")), asked));
    else if (kind == u"copy-of-file")
        writeFile(asked, "data");
    else if (kind == u"link-to-folder")
        QVERIFY(systemfiles::makeSymbolicLink(path(QStringLiteral("folder")), asked));
    else if (kind == u"dangling-link")
        QVERIFY(systemfiles::makeSymbolicLink(path(QStringLiteral("gone.sav")), asked));
    else if (kind == u"link-loop")
        QVERIFY(systemfiles::makeSymbolicLink(asked, asked));
    else if (kind == u"pipe")
        QVERIFY(systemfiles::makeNamedPipe(asked));
    else if (kind == u"below-a-file")
        asked = path(QStringLiteral("real.sav/inner.sav"));
    else if (kind == u"empty-path")
        asked.clear();
    else if (kind == u"device")
        asked = systemfiles::deviceIn(m_dir->path());
    else if (kind == u"wildcard")
        asked = path(QStringLiteral("real*"));
    else if (isMarkedFile(kind))
        writeFile(asked, "data");
    // Runs for all kinds, as mark answers true where there is nothing to mark. It comes after the
    // file is made and before the hold, which would keep this test out as well.
    QVERIFY(mark(kind, asked));
    const auto held = holdIfHeld(kind, asked);
    QVERIFY(held || kind != u"held-file");

    QCOMPARE(m_fileSystem.isOrdinaryFile(asked), ordinaryFile);
    QCOMPARE(m_fileSystem.isOrdinaryFileInSight(asked), inSight);
    QCOMPARE(m_fileSystem.existsInAnyForm(asked), anything);
    // Asked both ways round, because the answer must not depend on which path comes first, even
    // when one of them is empty or missing.
    QCOMPARE(m_fileSystem.isSameFile(asked, path(QStringLiteral("real.sav"))), theFile);
    QCOMPARE(m_fileSystem.isSameFile(path(QStringLiteral("real.sav")), asked), theFile);
}

void tst_FileSystem::copyIsComplete_data()
{
    addCopyWayColumn();
    QTest::addColumn<QString>("backupName");

    // 255 is the longest name on both systems: in bytes on Linux, in UTF-16 units on Windows. The
    // copy's interim name must fit wherever the backup's does.
    const QString longest = QString(251, u'a') + QStringLiteral(".bak");
    // The two limits differ: 125 letters of two bytes and five of one byte make 255 bytes in
    // UTF-8, but only 130 UTF-16 units. A name measured in characters would seem to have room left
    // on Linux.
    const QString longestInUtf8 = QString(125, QChar(0xE9)) + QStringLiteral("x.bak");
    for (const CopyWayRow &way : copyWays) {
        QTest::addRow("copy%s", way.rowSuffix) << way.way << "slot1.bak";
        QTest::addRow("copy-under-the-longest-name%s", way.rowSuffix) << way.way << longest;
        QTest::addRow("copy-under-the-longest-name-of-two-byte-letters%s", way.rowSuffix) << way.way << longestInUtf8;
    }
}

void tst_FileSystem::copyIsComplete()
{
    QFETCH(CopyWay, way);
    QFETCH(QString, backupName);
    SKIP_IF_CANNOT(whyCannotCopy(way));
    // Large enough that a copy made in small pieces has to loop, so a lost or repeated piece would
    // show in the comparison.
    const QByteArray bytes = savefixture::canaryBytes(200000);
    writeFile(path(QStringLiteral("slot1.sav")), bytes);

    QCOMPARE(copyOutcome(path(QStringLiteral("slot1.sav")), path(backupName), way), QString());

    QCOMPARE(readFile(path(backupName)), bytes);
    QCOMPARE(readFile(path(QStringLiteral("slot1.sav"))), bytes);
    // Sorted because the backup's name varies: slot1.bak comes before slot1.sav, but the name that
    // starts with a two-byte letter comes after it.
    QStringList expected{backupName, QStringLiteral("slot1.sav")};
    expected.sort();
    // The whole folder is compared, so an interim file left beside a good backup fails the test.
    QCOMPARE(entries(), expected);
}

void tst_FileSystem::copyKeepsThePermissionBits_data()
{
    addCopyWayColumn();
    QTest::addColumn<int>("mode");

    // The read-only mode is the hard case: the backup must end up without write permission
    // although it had to be filled first.
    const std::pair<const char *, int> modes[] = {
        {"owner-only", 0600}, {"group-readable", 0640}, {"everyone-writable", 0666}, {"read-only", 0444}};
    for (const CopyWayRow &way : copyWays) {
        for (const auto &[name, mode] : modes)
            QTest::addRow("%s%s", name, way.rowSuffix) << way.way << mode;
    }
}

void tst_FileSystem::copyKeepsThePermissionBits()
{
    QFETCH(CopyWay, way);
    QFETCH(int, mode);
    SKIP_IF_CANNOT(whyCannotCopy(way));
    // Asked for each mode, since a system may be able to keep some of these bits and not others.
    SKIP_IF_CANNOT(systemfiles::whyNotPermissionBits(mode));
    const QString source = path(QStringLiteral("slot1.sav"));
    writeFile(source, "data");
    QVERIFY(systemfiles::setPermissionBits(source, mode));

    // Only the copy itself may give the backup its bits, not what new files get anyway.
    const QString description = systemfiles::withFewestPermissionsForNewFiles(
        [&] { return copyOutcome(source, path(QStringLiteral("slot1.bak")), way); });

    // Checked first, so that a failed copy is reported by its description and not as wrong bits.
    QCOMPARE(description, QString());
    QCOMPARE(systemfiles::permissionBitsOf(path(QStringLiteral("slot1.bak"))), mode);
}

void tst_FileSystem::copyNeverReplacesWhatStandsUnderTheName_data()
{
    addCopyWayColumn();
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");

    // The row name is what the test log shows, while the kind drives whyCannotMake, mark and
    // holdIfHeld.
    struct Obstacle
    {
        const char *row;
        const char *kind;
        QString outcome;
    };
    // A file under the name, whatever its marks, is left as the backup it may be; a link is
    // neither replaced nor followed.
    const QString nameTaken = QStringLiteral("Another file of that name is in the way.");
    const Obstacle obstacles[] = {
        {"file", "file", fileLeftThere},
        {"folder", "folder", folderInTheWay},
        {"link-to-file", "link-to-file", nameTaken},
        {"dangling-link", "dangling-link", nameTaken},
        {"read-only-file", "read-only-file", fileLeftThere},
        {"hidden-file", "hidden-file", fileLeftThere},
        {"system-file", "system-file", fileLeftThere},
        {"file-held-by-another-program", "held-file", fileLeftThere},
    };
    for (const CopyWayRow &way : copyWays) {
        // Eight obstacles times three ways give 24 rows, since one way might replace a file that
        // another leaves alone.
        for (const Obstacle &obstacle : obstacles)
            QTest::addRow("%s%s", obstacle.row, way.rowSuffix) << way.way << obstacle.kind << obstacle.outcome;
    }
}

void tst_FileSystem::copyNeverReplacesWhatStandsUnderTheName()
{
    QFETCH(CopyWay, way);
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    SKIP_IF_CANNOT(whyCannotCopy(way));
    SKIP_IF_CANNOT(whyCannotMake(kind));

    writeFile(path(QStringLiteral("slot1.sav")), "new contents");
    const QString target = path(QStringLiteral("slot1.bak"));
    // Where both kinds of link point. It is written only for link-to-file, which is what leaves
    // the other link dangling.
    const QString linked = path(QStringLiteral("linked"));
    if (kind == u"file" || isMarkedFile(kind))
        writeFile(target, "old backup");
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(target));
    else if (kind == u"link-to-file")
        writeFile(linked, "old backup");
    if (kind.contains(u"link"))
        QVERIFY(systemfiles::makeSymbolicLink(linked, target));
    // Kinds without a mark pass through here and give a null hold on the next line.
    QVERIFY(mark(kind, target));
    auto held = holdIfHeld(kind, target);
    QVERIFY(held || kind != u"held-file");
    // Taken after the obstacle is in place, so any difference later comes from the copy.
    const QStringList before = entries();

    QCOMPARE(copyOutcome(path(QStringLiteral("slot1.sav")), target, way), outcome);

    QCOMPARE(entries(), before);
    // The hold keeps this test out too, so it must end before the old backup can be read.
    held.reset();
    if (kind == u"file" || isMarkedFile(kind))
        QCOMPARE(readFile(target), QByteArray("old backup"));
    if (kind == u"link-to-file")
        QCOMPARE(readFile(linked), QByteArray("old backup"));
    // A copy that followed the link would have created the file it points to.
    if (kind == u"dangling-link")
        QVERIFY(!QFile::exists(linked));
}

void tst_FileSystem::copyOfAMissingFileMakesNothing()
{
    // The source is missing, so the copy must fail before it makes anything under the backup's
    // name.
    QCOMPARE(failureOf([&] { m_fileSystem.copy(path(QStringLiteral("gone.sav")), path(QStringLiteral("gone.bak"))); }),
             notFound);
    QCOMPARE(entries(), QStringList());
}

void tst_FileSystem::copyFailingPartWayLeavesNothing_data()
{
    addCopyWayColumn();
    for (const CopyWayRow &way : copyWays)
        QTest::addRow("file-size-limit%s", way.rowSuffix) << way.way;
}

void tst_FileSystem::copyFailingPartWayLeavesNothing()
{
    QFETCH(CopyWay, way);
    SKIP_IF_CANNOT(whyCannotCopy(way));
    writeFile(path(QStringLiteral("big.sav")), savefixture::canaryBytes(300000));

    // The source has 300000 bytes and the failure is set at 100000, so the copy has begun to write
    // when it fails. The object has to live for as long as the failure is wanted.
    auto failing = std::make_unique<systemfiles::CopyFailingPartWay>(path(QStringLiteral("big.sav")), 100000);
    SKIP_IF_CANNOT(failing->whyNot());
    const QString expected = failing->description();
    const QString description =
        copyOutcome(path(QStringLiteral("big.sav")), path(QStringLiteral("big.bak")), way);
    // Ends the failure before the results are compared, so that it touches the copy alone.
    failing.reset();

    QCOMPARE(description, expected);
    // Neither the backup nor an interim file may remain; the listing includes hidden names.
    QCOMPARE(entries(), QStringList(QStringLiteral("big.sav")));
}

void tst_FileSystem::copyKilledAtAnyCallLeavesNothingButTheCompleteBackup()
{
    SKIP_IF_CANNOT(systemfiles::whyNot(Special::SystemCallTracing));
    // Large enough to take several reads and writes, and a mode no default would give.
    const QByteArray bytes = savefixture::canaryBytes(200000);
    const QString source = path(QStringLiteral("slot1.sav"));
    const QString target = path(QStringLiteral("slot1.bak"));
    writeFile(source, bytes);
    QVERIFY(systemfiles::setPermissionBits(source, 0604));
    const QStringList before = entries();
    const QStringList withBackup{QStringLiteral("slot1.bak"), QStringLiteral("slot1.sav")};

    // Killed before each system call in turn; a copy made under a hidden name would show it here.
    int leftNothing = 0;
    int leftTheBackup = 0;
    // Each round starts the copy afresh and kills it one system call later than the round before.
    // The loop has no count of its own; it ends with the first run that finishes before its turn
    // to be killed comes.
    for (int killedBefore = 1;; ++killedBefore) {
        int calls = 0;
        // The watcher sees each call before it is made, and answering true kills the run there.
        // With killedBefore at 3, two calls go through and the third does not.
        const bool ended = systemfiles::runTraced([&] { m_fileSystem.copy(source, target); },
                                                  [&](const systemfiles::SystemCall &) { return ++calls == killedBefore; });
        // Breaks before the clean-up at the end of the loop, so the backup of the finished run is
        // still there for the last check of this test.
        if (ended)
            break;
        const QStringList after = entries();
        // Only two states are allowed: the folder as it was, or the folder with the backup in it.
        QVERIFY2(after == before || after == withBackup,
                 qPrintable(QStringLiteral("killed before call %1: %2").arg(killedBefore).arg(after.join(u' '))));
        if (after == before) {
            ++leftNothing;
            continue;
        }
        // Contents and mode must both be complete as soon as the name exists, since nothing can
        // finish the work after a kill.
        QCOMPARE(readFile(target), bytes);
        QCOMPARE(systemfiles::permissionBitsOf(target), 0604);
        ++leftTheBackup;
        // Puts the folder back to its first state; otherwise the next round would find a file
        // under the name and have nothing to copy.
        QVERIFY(QFile::remove(target));
    }
    // Both counts must be above zero, or the kills would have fallen only before or only after the
    // backup got its name, and half of the promise would be untested.
    QVERIFY(leftNothing > 0);
    QVERIFY(leftTheBackup > 0);
    QCOMPARE(readFile(target), bytes);
}

void tst_FileSystem::copyFlushesTheFolderOnceTheBackupIsNamed()
{
    SKIP_IF_CANNOT(systemfiles::whyNot(Special::SystemCallTracing));
    const QString source = path(QStringLiteral("slot1.sav"));
    const QString target = path(QStringLiteral("slot1.bak"));
    writeFile(source, "data");
    // Resolved because it is compared as text with the flushed path, and the temporary folder may
    // be reached through a link.
    const QString folder = QDir(m_dir->path()).canonicalPath();

    bool flushedAfterNaming = false;
    const auto watch = [&](const systemfiles::SystemCall &call) {
        // A flush counts only while the backup already has its name. An earlier one could not put
        // the new folder entry on the disk, and the name might be lost if the power failed.
        if (call.flushed == folder && QFile::exists(target))
            flushedAfterNaming = true;
        // Never kills the run, which must reach its end for runTraced to answer true.
        return false;
    };
    QVERIFY(systemfiles::runTraced([&] { m_fileSystem.copy(source, target); }, watch));

    QVERIFY(flushedAfterNaming);
}

void tst_FileSystem::accessDenied()
{
    SKIP_IF_CANNOT(systemfiles::whyNot(Special::PermissionBits));
    const QString locked = path(QStringLiteral("locked.sav"));
    writeFile(locked, "secret");
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // A QTemporaryDir is open to its owner alone. Without this bit the other user could not reach
    // the file at all, and the denial would say nothing about the file's own permissions.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther));
    const QString expected = QStringLiteral("Access to the file was denied.");
    const auto openingFailsWith = [&](const QString &description) {
        // The comparison is made inside the callback, which hands back only yes or no.
        return systemfiles::asOrdinaryUser(
            [&] { return failureOf([&] { (void)m_fileSystem.openForReading(locked); }) == description; });
    };

    // Shows first that the user can open the file, so the denial below can only come from the bits
    // taken away in between.
    QVERIFY(openingFailsWith(QString()));
    QVERIFY(QFile::setPermissions(locked, {}));
    QVERIFY(openingFailsWith(expected));
}

void tst_FileSystem::descriptionsAreDistinct()
{
    QSet<files::FileSystemError> kinds;
    QSet<QString> descriptions;
    // Several codes may share a kind: two codes for a full disk add one kind and one description.
    // The two sets are of equal size only if no two kinds share a text and no kind has two.
    for (const systemfiles::SystemError &error : systemfiles::systemErrors()) {
        const QString description = files::describeSystemError(error.code);
        QVERIFY(!description.isEmpty());
        QVERIFY(!description.contains(u'\n'));
        kinds += error.kind;
        descriptions += description;
    }
    QCOMPARE(descriptions.size(), kinds.size());
    // Guards against a list of codes too short for the comparison above to mean much.
    for (const auto kind : {files::FileSystemError::NotFound, files::FileSystemError::AccessDenied,
                            files::FileSystemError::DriveNotReady, files::FileSystemError::DiskFull})
        QVERIFY(kinds.contains(kind));
}

void tst_FileSystem::copyIsAnOrdinaryFileInSight()
{
    writeFile(path(QStringLiteral("slot1.sav")), "contents");

    m_fileSystem.copy(path(QStringLiteral("slot1.sav")), path(QStringLiteral("slot1.bak")));

    // Asked twice, once of the code under test and once of the test's own helper, so a mistake in
    // the query cannot hide a backup that is out of sight.
    QVERIFY(m_fileSystem.isOrdinaryFileInSight(path(QStringLiteral("slot1.bak"))));
    QVERIFY(systemfiles::isInSight(path(QStringLiteral("slot1.bak"))));
}

void tst_FileSystem::copyInProgressIsOutOfSight()
{
    const QString source = path(QStringLiteral("slot1.sav"));
    const QString target = path(QStringLiteral("slot1.bak"));
    // Eight megabytes make the copy last long enough for looks to fall in the middle of it.
    const QByteArray bytes = savefixture::canaryBytes(8 * 1024 * 1024);
    writeFile(source, bytes);

    // What a player listing the folder sees while the copy runs, other than the save and the
    // backup. Only a finished copy may come into sight, in the moment before it takes its name.
    QStringList seen;
    const auto lookAtTheFolder = [&] {
        // The listing includes hidden names, so each one is looked at to learn whether it is in
        // sight. An interim file of the full 8388608 bytes is let through; a shorter one in sight
        // is recorded.
        for (const QString &name : entries()) {
            const systemfiles::Sighting sighting = systemfiles::look(path(name));
            if (name != u"slot1.sav" && name != u"slot1.bak" && sighting.inSight && sighting.size != bytes.size())
                seen += name;
        }
    };
#ifdef Q_OS_WIN
    // Between any two of the copy's Win32 calls. Wine makes a file first and marks it hidden
    // after, within the one call that Windows makes it hidden in: a look from another thread
    // could fall between the two.
    {
        win32calls::CallWatch watch;
        watch.lookBeforeEachCall(lookAtTheFolder);
        m_fileSystem.copy(source, target);
        // Shows that the watch really saw the copy's calls; with none seen, the empty list of
        // names would prove nothing.
        QVERIFY(watch.calls().size() > 2);
    }
#else
    // Atomic because the copying thread clears it while this thread reads it. The list of names is
    // touched by this thread alone and needs no lock.
    std::atomic<bool> copying = true;
    std::thread copy([&] {
        m_fileSystem.copy(source, target);
        copying = false;
    });
    while (copying)
        lookAtTheFolder();
    // Waits for the copying thread to end before its flag goes out of scope and the backup is
    // read.
    copy.join();
#endif
    // Looks once more at the finished state, which the looks during the copy may have missed.
    lookAtTheFolder();

    QCOMPARE(seen, QStringList());
    QCOMPARE(readFile(target), bytes);
}

void tst_FileSystem::backupNameNeverBearsAHiddenFile()
{
    SKIP_IF_CANNOT(systemfiles::whyNot(Special::FileAttributes));
    const QString source = path(QStringLiteral("slot1.sav"));
    const QString target = path(QStringLiteral("slot1.bak"));
    writeFile(source, "contents");

    // The existence query takes a hidden file for none, and the next Save would copy again. The
    // name is watched through many copies, as each gives a hidden file under it little time.
    std::atomic<int> hiddenSightings = 0;
    // The jthread hands its stop token to the lambda, which looks at the name without pause until
    // it is asked to stop.
    std::jthread watcher([&](const std::stop_token &stop) {
        while (!stop.stop_requested()) {
            const systemfiles::Sighting sighting = systemfiles::look(target);
            // A missing file is no sighting, as the name is free between two copies; only a file
            // that exists and is hidden counts.
            if (sighting.exists && !sighting.inSight)
                ++hiddenSightings;
        }
    });
    int copies = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The backup is removed after each copy, because the next one would otherwise find a file
        // already there and make none.
        if (m_fileSystem.copy(source, target) == files::CopyOutcome::Made && QFile::remove(target))
            ++copies;
    }
    watcher.request_stop();
    // The count is final only once the watcher has ended.
    watcher.join();

    // All hundred copies must have been made, or a count of zero would prove little.
    QCOMPARE(copies, 100);
    QCOMPARE(hiddenSightings.load(), 0);
}

// What matters is what the other program denies: copying only reads the save, so a hold against
// writing stops the write row and leaves the other two alone.
void tst_FileSystem::anotherProgramsHold_data()
{
    QTest::addColumn<systemfiles::Denying>("denying");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("description");

    using systemfiles::Denying;
    QTest::newRow("denying-everything-reading") << Denying::Everything << "read" << inUse;
    QTest::newRow("denying-everything-writing") << Denying::Everything << "write" << inUse;
    QTest::newRow("denying-everything-copying") << Denying::Everything << "copy" << inUse;
    QTest::newRow("denying-writing-reading") << Denying::Writing << "read" << QString();
    QTest::newRow("denying-writing-writing") << Denying::Writing << "write" << inUse;
    QTest::newRow("denying-writing-copying") << Denying::Writing << "copy" << QString();
    QTest::newRow("denying-nothing-reading") << Denying::Nothing << "read" << QString();
    QTest::newRow("denying-nothing-writing") << Denying::Nothing << "write" << QString();
    QTest::newRow("denying-nothing-copying") << Denying::Nothing << "copy" << QString();
}

void tst_FileSystem::anotherProgramsHold()
{
    QFETCH(systemfiles::Denying, denying);
    QFETCH(QString, operation);
    QFETCH(QString, description);
    // Only the rows that deny something need share modes; a file merely held open can be tested on
    // every system.
    SKIP_IF_CANNOT(denying == systemfiles::Denying::Nothing ? QString() : systemfiles::whyNot(Special::ShareModes));

    const QString save = path(QStringLiteral("slot1.sav"));
    const QString backup = path(QStringLiteral("slot1.bak"));
    writeFile(save, "contents");
    // Kept until the end of the test, so the hold covers the operation and the checks after it.
    const auto held = systemfiles::holdOpen(save, denying);
    QVERIFY(held);

    QCOMPARE(failureOf([&] {
                 if (operation == u"read")
                     m_fileSystem.openForReading(save)->close();
                 else if (operation == u"write")
                     m_fileSystem.openForWriting(save)->close();
                 else
                     m_fileSystem.copy(save, backup);
             }),
             description);
    // Only a copy row that expects no failure may leave a backup; after any other row the save
    // must stand alone.
    const bool copied = operation == u"copy" && description.isEmpty();
    QCOMPARE(entries(), copied ? QStringList({QStringLiteral("slot1.bak"), QStringLiteral("slot1.sav")})
                               : QStringList(QStringLiteral("slot1.sav")));
    if (copied)
        QCOMPARE(readFile(backup), QByteArray("contents"));
}

void tst_FileSystem::writingAReadOnlyFileIsDenied()
{
    SKIP_IF_CANNOT(systemfiles::whyNot(Special::ReadOnlyFiles));
    const QString save = path(QStringLiteral("slot1.sav"));
    writeFile(save, "contents");
    QVERIFY(systemfiles::makeReadOnly(save));

    // Opening must already fail, before a single byte could be written.
    QCOMPARE(failureOf([&] { (void)m_fileSystem.openForWriting(save); }),
             QStringLiteral("Access to the file was denied."));
    // The mark forbids writing only, so the same file must still open for reading.
    QCOMPARE(failureOf([&] { m_fileSystem.openForReading(save)->close(); }), QString());
    QCOMPARE(readFile(save), QByteArray("contents"));
}

void tst_FileSystem::systemErrorDescriptions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<files::FileSystemError>("kind");

    // The rows come from the same list that descriptionsAreDistinct walks, so a code added there
    // is covered by both tests.
    for (const systemfiles::SystemError &error : systemfiles::systemErrors())
        QTest::newRow(error.name) << error.code << error.kind;
}

void tst_FileSystem::systemErrorDescriptions()
{
    QFETCH(int, code);
    QFETCH(files::FileSystemError, kind);

    // Ties each code to its kind by comparing the two texts. This needs the kinds to have
    // different texts, which descriptionsAreDistinct checks.
    QCOMPARE(files::describeSystemError(code), files::describe(kind));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_FileSystem)
#include "tst_filesystem.moc"
