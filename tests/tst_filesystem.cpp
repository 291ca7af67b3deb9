#include "childprocess.h"
#include "failure.h"
#include "localfilesystem.h"
#include "savefixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using savefile::LocalFileSystem;
using savefixture::readFile;
using savefixture::writeFile;

namespace {

const QString notFound = QStringLiteral("The file or folder was not found.");
const QString folderInTheWay = QStringLiteral("A folder is in the way.");

QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const savefile::Failure &failure) {
        return failure.description();
    }
    return {};
}

// A copy is made as a file without a name until it is complete, or, on a file system without
// such files, under a hidden name; the copy tests run both ways.
struct CopyWay
{
    const char *rowSuffix;
    bool unnamedFiles;
};
constexpr CopyWay copyWays[] = {{"-unnamed-file", true}, {"-hidden-name", false}};

void addCopyWayColumn()
{
    QTest::addColumn<bool>("unnamedFiles");
}

int modeOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

} // namespace

class tst_FileSystem : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writingKeepsEveryOtherByte();
    void writingPastTheEndLengthens();
    void writingNeverCreatesAFile();
    void readingPastTheEndLeavesTheByte();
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

private:
    [[nodiscard]] QString path(const QString &name) const { return m_dir->filePath(name); }
    [[nodiscard]] QStringList entries() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The copy's failure description, empty when it succeeded.
    [[nodiscard]] QString copyFailure(const QString &source, const QString &target, bool unnamedFiles);

    std::unique_ptr<QTemporaryDir> m_dir;
    LocalFileSystem m_fileSystem;
};

void tst_FileSystem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString tst_FileSystem::copyFailure(const QString &source, const QString &target, bool unnamedFiles)
{
    const auto copy = [&] { return failureOf([&] { m_fileSystem.copy(source, target); }); };
    return unnamedFiles ? copy() : childprocess::runWithoutUnnamedFiles(copy);
}

void tst_FileSystem::writingKeepsEveryOtherByte()
{
    const QByteArray before = savefixture::canaryBytes(600);
    writeFile(path(QStringLiteral("a.sav")), before);

    const auto file = m_fileSystem.openForWriting(path(QStringLiteral("a.sav")));
    file->seek(599);
    file->writeByte(0xAB);
    file->seek(0);
    file->writeByte(0xCD);
    file->close();

    QByteArray expected = before;
    expected[599] = char(0xAB);
    expected[0] = char(0xCD);
    QCOMPARE(readFile(path(QStringLiteral("a.sav"))), expected);
}

void tst_FileSystem::writingPastTheEndLengthens()
{
    writeFile(path(QStringLiteral("short.sav")), QByteArray(10, 'x'));

    const auto file = m_fileSystem.openForWriting(path(QStringLiteral("short.sav")));
    file->seek(20);
    file->writeByte(0x7F);
    file->close();

    QCOMPARE(readFile(path(QStringLiteral("short.sav"))), QByteArray(10, 'x') + QByteArray(10, '\0') + '\x7F');
}

void tst_FileSystem::writingNeverCreatesAFile()
{
    const QString missing = path(QStringLiteral("missing.sav"));
    QCOMPARE(failureOf([&] { (void)m_fileSystem.openForWriting(missing); }), notFound);
    QVERIFY(!QFile::exists(missing));
}

void tst_FileSystem::readingPastTheEndLeavesTheByte()
{
    writeFile(path(QStringLiteral("tiny.sav")), QByteArray("\x01\x02", 2));

    const auto file = m_fileSystem.openForReading(path(QStringLiteral("tiny.sav")));
    quint8 byte = 0x55;
    file->seek(1);
    file->readByte(byte);
    QCOMPARE(byte, quint8(0x02));
    file->seek(500);
    file->readByte(byte);
    QCOMPARE(byte, quint8(0x02));
    file->close();
}

void tst_FileSystem::openingWhatIsNoOrdinaryFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("forWriting");
    QTest::addColumn<QString>("description");

    QTest::newRow("folder-for-reading") << "folder" << false << folderInTheWay;
    QTest::newRow("folder-for-writing") << "folder" << true << folderInTheWay;
    QTest::newRow("named-pipe-for-reading") << "pipe" << false << "This is not an ordinary file.";
    QTest::newRow("missing-for-reading") << "missing" << false << notFound;
}

void tst_FileSystem::openingWhatIsNoOrdinaryFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, forWriting);
    QFETCH(QString, description);

    const QString target = path(QStringLiteral("slot.sav"));
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(target));
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);

    // A pipe with no writer would block a plain open for ever.
    QCOMPARE(failureOf([&] {
                 if (forWriting)
                     (void)m_fileSystem.openForWriting(target);
                 else
                     (void)m_fileSystem.openForReading(target);
             }),
             description);
}

void tst_FileSystem::existence_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ordinaryFile");

    QTest::newRow("file") << "file" << true;
    QTest::newRow("empty-file") << "empty-file" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("link-to-file") << "link-to-file" << true;
    QTest::newRow("link-to-folder") << "link-to-folder" << false;
    QTest::newRow("dangling-link") << "dangling-link" << false;
    QTest::newRow("link-loop") << "link-loop" << false;
    QTest::newRow("named-pipe") << "pipe" << false;
    QTest::newRow("below-a-file") << "below-a-file" << false;
    QTest::newRow("empty-path") << "empty-path" << false;
}

void tst_FileSystem::existence()
{
    QFETCH(QString, kind);
    QFETCH(bool, ordinaryFile);

    writeFile(path(QStringLiteral("real.sav")), "data");
    QVERIFY(QDir().mkdir(path(QStringLiteral("folder"))));
    QString asked = path(QStringLiteral("asked.sav"));
    if (kind == u"file")
        asked = path(QStringLiteral("real.sav"));
    else if (kind == u"empty-file")
        writeFile(asked, {});
    else if (kind == u"folder")
        asked = path(QStringLiteral("folder"));
    else if (kind == u"link-to-file")
        QVERIFY(QFile::link(path(QStringLiteral("real.sav")), asked));
    else if (kind == u"link-to-folder")
        QVERIFY(QFile::link(path(QStringLiteral("folder")), asked));
    else if (kind == u"dangling-link")
        QVERIFY(QFile::link(path(QStringLiteral("gone.sav")), asked));
    else if (kind == u"link-loop")
        QVERIFY(QFile::link(asked, asked));
    else if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(asked).constData(), 0600), 0);
    else if (kind == u"below-a-file")
        asked = path(QStringLiteral("real.sav/inner.sav"));
    else if (kind == u"empty-path")
        asked.clear();

    QCOMPARE(m_fileSystem.isOrdinaryFile(asked), ordinaryFile);
}

void tst_FileSystem::copyIsComplete_data()
{
    addCopyWayColumn();
    for (const CopyWay &way : copyWays)
        QTest::addRow("copy%s", way.rowSuffix) << way.unnamedFiles;
}

void tst_FileSystem::copyIsComplete()
{
    QFETCH(bool, unnamedFiles);
    const QByteArray bytes = savefixture::canaryBytes(200000);
    writeFile(path(QStringLiteral("slot1.sav")), bytes);

    QCOMPARE(copyFailure(path(QStringLiteral("slot1.sav")), path(QStringLiteral("slot1.bak")), unnamedFiles),
             QString());

    QCOMPARE(readFile(path(QStringLiteral("slot1.bak"))), bytes);
    QCOMPARE(readFile(path(QStringLiteral("slot1.sav"))), bytes);
    QCOMPARE(entries(), QStringList({QStringLiteral("slot1.bak"), QStringLiteral("slot1.sav")}));
}

void tst_FileSystem::copyKeepsThePermissionBits_data()
{
    addCopyWayColumn();
    QTest::addColumn<int>("mode");

    const std::pair<const char *, int> modes[] = {
        {"owner-only", 0600}, {"group-readable", 0640}, {"everyone-writable", 0666}, {"read-only", 0444}};
    for (const CopyWay &way : copyWays) {
        for (const auto &[name, mode] : modes)
            QTest::addRow("%s%s", name, way.rowSuffix) << way.unnamedFiles << mode;
    }
}

void tst_FileSystem::copyKeepsThePermissionBits()
{
    QFETCH(bool, unnamedFiles);
    QFETCH(int, mode);
    const QString source = path(QStringLiteral("slot1.sav"));
    writeFile(source, "data");
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(mode)), 0);

    // The strictest mask, so that only the copy itself can give the backup its bits.
    const mode_t previousMask = ::umask(077);
    const QString description = copyFailure(source, path(QStringLiteral("slot1.bak")), unnamedFiles);
    ::umask(previousMask);

    QCOMPARE(description, QString());
    QCOMPARE(modeOf(path(QStringLiteral("slot1.bak"))), mode);
}

void tst_FileSystem::copyNeverReplacesWhatStandsUnderTheName_data()
{
    addCopyWayColumn();
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("description");

    const QString nameTaken = QStringLiteral("Another file of that name is in the way.");
    for (const CopyWay &way : copyWays) {
        QTest::addRow("file%s", way.rowSuffix) << way.unnamedFiles << "file" << nameTaken;
        QTest::addRow("folder%s", way.rowSuffix) << way.unnamedFiles << "folder" << folderInTheWay;
        QTest::addRow("link-to-file%s", way.rowSuffix) << way.unnamedFiles << "link-to-file" << nameTaken;
        QTest::addRow("dangling-link%s", way.rowSuffix) << way.unnamedFiles << "dangling-link" << nameTaken;
    }
}

void tst_FileSystem::copyNeverReplacesWhatStandsUnderTheName()
{
    QFETCH(bool, unnamedFiles);
    QFETCH(QString, kind);
    QFETCH(QString, description);

    writeFile(path(QStringLiteral("slot1.sav")), "new contents");
    const QString target = path(QStringLiteral("slot1.bak"));
    const QString linked = path(QStringLiteral("linked"));
    if (kind == u"file")
        writeFile(target, "old backup");
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(target));
    else if (kind == u"link-to-file")
        writeFile(linked, "old backup");
    if (kind.contains(u"link"))
        QVERIFY(QFile::link(linked, target));
    const QStringList before = entries();

    QCOMPARE(copyFailure(path(QStringLiteral("slot1.sav")), target, unnamedFiles), description);

    QCOMPARE(entries(), before);
    if (kind == u"file")
        QCOMPARE(readFile(target), QByteArray("old backup"));
    if (kind == u"link-to-file")
        QCOMPARE(readFile(linked), QByteArray("old backup"));
    if (kind == u"dangling-link")
        QVERIFY(!QFile::exists(linked));
}

void tst_FileSystem::copyOfAMissingFileMakesNothing()
{
    QCOMPARE(failureOf([&] { m_fileSystem.copy(path(QStringLiteral("gone.sav")), path(QStringLiteral("gone.bak"))); }),
             notFound);
    QCOMPARE(entries(), QStringList());
}

void tst_FileSystem::copyFailingPartWayLeavesNothing_data()
{
    addCopyWayColumn();
    for (const CopyWay &way : copyWays)
        QTest::addRow("file-size-limit%s", way.rowSuffix) << way.unnamedFiles;
}

void tst_FileSystem::copyFailingPartWayLeavesNothing()
{
    QFETCH(bool, unnamedFiles);
    writeFile(path(QStringLiteral("big.sav")), savefixture::canaryBytes(300000));

    // A limit on the size of files this process writes makes the copy fail in the middle.
    struct rlimit previous {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    small.rlim_cur = 100000;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString description =
        copyFailure(path(QStringLiteral("big.sav")), path(QStringLiteral("big.bak")), unnamedFiles);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(description, QStringLiteral("The file would grow too large for the disk."));
    QCOMPARE(entries(), QStringList(QStringLiteral("big.sav")));
}

void tst_FileSystem::copyKilledAtAnyCallLeavesNothingButTheCompleteBackup()
{
    // Large enough to take several reads and writes, and a mode no default would give.
    const QByteArray bytes = savefixture::canaryBytes(200000);
    const QString source = path(QStringLiteral("slot1.sav"));
    const QString target = path(QStringLiteral("slot1.bak"));
    writeFile(source, bytes);
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), 0604), 0);
    const QStringList before = entries();
    const QStringList withBackup{QStringLiteral("slot1.bak"), QStringLiteral("slot1.sav")};

    // Killed before each system call in turn; a copy made under a hidden name would show it here.
    int leftNothing = 0;
    int leftTheBackup = 0;
    for (int killedBefore = 1;; ++killedBefore) {
        int calls = 0;
        const bool ended = childprocess::runTraced([&] { m_fileSystem.copy(source, target); },
                                                   [&](const childprocess::SystemCall &) { return ++calls == killedBefore; });
        if (ended)
            break;
        const QStringList after = entries();
        QVERIFY2(after == before || after == withBackup,
                 qPrintable(QStringLiteral("killed before call %1: %2").arg(killedBefore).arg(after.join(u' '))));
        if (after == before) {
            ++leftNothing;
            continue;
        }
        QCOMPARE(readFile(target), bytes);
        QCOMPARE(modeOf(target), 0604);
        ++leftTheBackup;
        QVERIFY(QFile::remove(target));
    }
    QVERIFY(leftNothing > 0);
    QVERIFY(leftTheBackup > 0);
    QCOMPARE(readFile(target), bytes);
}

void tst_FileSystem::copyFlushesTheFolderOnceTheBackupIsNamed()
{
    const QString source = path(QStringLiteral("slot1.sav"));
    const QString target = path(QStringLiteral("slot1.bak"));
    writeFile(source, "data");
    const QString folder = QDir(m_dir->path()).canonicalPath();

    bool flushedAfterNaming = false;
    const auto watch = [&](const childprocess::SystemCall &call) {
        const QString flushed = QFile::symLinkTarget(
            QStringLiteral("/proc/%1/fd/%2").arg(call.process).arg(call.firstArgument));
        if (call.number == SYS_fsync && flushed == folder && QFile::exists(target))
            flushedAfterNaming = true;
        return false;
    };
    QVERIFY(childprocess::runTraced([&] { m_fileSystem.copy(source, target); }, watch));

    QVERIFY(flushedAfterNaming);
}

void tst_FileSystem::accessDenied()
{
    const QString locked = path(QStringLiteral("locked.sav"));
    writeFile(locked, "secret");
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther));
    const QString expected = QStringLiteral("Access to the file was denied.");

    if (::geteuid() != 0) {
        QCOMPARE(failureOf([&] { (void)m_fileSystem.openForReading(locked); }), QString());
        QVERIFY(QFile::setPermissions(locked, {}));
        QCOMPARE(failureOf([&] { (void)m_fileSystem.openForReading(locked); }), expected);
        return;
    }
    // Root may open anything, so the check runs in a child that has given up its rights.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(failureOf([&] { (void)m_fileSystem.openForReading(locked); }) == expected ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void tst_FileSystem::descriptionsAreDistinct()
{
    const QList<int> errors{ENOENT, EACCES, EISDIR, ENXIO, ENOSPC};
    QSet<QString> descriptions;
    for (const int error : errors) {
        const QString description = savefile::describeSystemError(error);
        QVERIFY(!description.isEmpty());
        QVERIFY(!description.contains(u'\n'));
        descriptions += description;
    }
    QCOMPARE(descriptions.size(), errors.size());
}

QTEST_GUILESS_MAIN(tst_FileSystem)
#include "tst_filesystem.moc"
