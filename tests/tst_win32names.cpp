/*
 * Fifteen device and stream names are tried at three levels: the file layer, the editor window and
 * the command line. Each must refuse them and leave the scratch folder as it was. The other tests
 * cover names that only look special, a save reached by its short name, and wildcard names, and
 * check which backup path results. Qt Test runs init() before each data row, so a row never sees
 * files that an earlier one left.
 */
#include "backup.h"
#include "editorfixture.h"
#include "failure.h"
#include "filesystemerror.h"
#include "localfilesystem.h"
#include "savefixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

// Names that Win32 reads its own way: a save given by its short name, which shares the long
// name's backup, and device and stream names, which are no file. Through the file layer, the real
// window and the built program's command line.

using savefixture::numberedSave;
using savefixture::readFile;
using savefixture::writeFile;

namespace {

// The stem has twelve characters, more than 8.3 allows, so a short name for this file must differ
// from the long one.
const QString longName = QStringLiteral("longsavename.sav");
const QString longBackupName = QStringLiteral("longsavename.bak");
const QString otherSaveName = QStringLiteral("slot1.sav");

// The 8.3 name that the system gave `path`; empty where it gives none.
QString shortNameOf(const QString &path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    wchar_t shortPath[MAX_PATH]{};
    const DWORD length = GetShortPathNameW(name.c_str(), shortPath, MAX_PATH);
    // Zero means failure. A buffer that is too small makes the call return the size it needs, so a
    // length of MAX_PATH or more means that shortPath was not filled.
    if (length == 0 || length >= MAX_PATH)
        return {};
    const QString shortName = QFileInfo(QString::fromWCharArray(shortPath, int(length))).fileName();
    // A file without a short name gets its long name back from Windows. An equal name therefore
    // counts as none, and letter case is ignored.
    return shortName.compare(QFileInfo(path).fileName(), Qt::CaseInsensitive) == 0 ? QString() : shortName;
}

// Writes `bytes` to a new file through Win32, which takes \\?\ names that Qt refuses.
bool writeNewFile(const QString &path, const QByteArray &bytes)
{
    // CREATE_NEW fails on a name that exists, so a row cannot overwrite one of init()'s saves
    // unnoticed. The share mode of 0 keeps others out until the handle is closed.
    const HANDLE file = CreateFileW(path.toStdWString().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool wrote = WriteFile(file, bytes.constData(), DWORD(bytes.size()), &written, nullptr)
        && written == DWORD(bytes.size());
    // CloseHandle() stands first so that it runs even after a failed write; the other way round,
    // && would skip it and leave the file locked.
    return CloseHandle(file) && wrote;
}

// Reads a file through Win32, as writeNewFile() writes one; empty where it cannot.
QByteArray readWholeFile(const QString &path)
{
    const HANDLE file = CreateFileW(path.toStdWString().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    // One read of at most 65,536 bytes, which is enough for small saves; a longer file would come
    // back cut to that length.
    QByteArray bytes(1 << 16, '\0');
    DWORD count = 0;
    const bool read = ReadFile(file, bytes.data(), DWORD(bytes.size()), &count, nullptr);
    CloseHandle(file);
    // The buffer is cut to the bytes really read. An empty result can also mean an empty file, so
    // compare it with content that is not empty.
    return read ? bytes.first(count) : QByteArray();
}

// What the file layer's queries say of `path`, or the failure one of them reports.
QString whatTheQueriesSay(files::FileSystem &fileSystem, const QString &path)
{
    const auto yesOrNo = [](bool answer) { return answer ? QStringLiteral("yes") : QStringLiteral("no"); };
    // A failure becomes text that differs from the expected answers, so the caller's QCOMPARE
    // shows it and no exception leaves the test.
    try {
        return QStringLiteral("ordinary file: %1, in sight: %2, anything: %3")
            .arg(yesOrNo(fileSystem.isOrdinaryFile(path)), yesOrNo(fileSystem.isOrdinaryFileInSight(path)),
                 yesOrNo(fileSystem.existsInAnyForm(path)));
    } catch (const files::Failure &failure) {
        return failure.description();
    }
}

struct Printed
{
    // Stays -1 when the program does not start, crashes or runs for over 30 seconds. The error
    // text is empty then too, so a test must check the status as well.
    int status = -1;
    QStringList output;
    QString error;
};

// The built program, as a script starts it: with its output in a pipe and no console.
Printed runProgram(const QStringList &arguments)
{
    QProcess process;
    // Text mode turns each CR LF into LF, so the lines split below carry no trailing CR.
    process.start(QStringLiteral(KRV2SGE_PROGRAM), arguments, QIODevice::ReadOnly | QIODevice::Text);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            error};
}

} // namespace

class tst_Win32Names : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void namesThatAreNoFile_data();
    void namesThatAreNoFile();
    void noFileInTheWindow_data();
    void noFileInTheWindow();
    void noFileOnTheCommandLine_data();
    void noFileOnTheCommandLine();
    void namesLikeDevicesThatAreFiles_data();
    void namesLikeDevicesThatAreFiles();
    void shortNameSharesTheLongNamesBackup_data();
    void shortNameSharesTheLongNamesBackup();
    void wildcardsNameNoOtherFilesBackup_data();
    void wildcardsNameNoOtherFilesBackup();

private:
    void addNoFileRows();
    [[nodiscard]] QString path(const QString &name) const { return QDir::toNativeSeparators(m_dir->filePath(name)); }
    /// path() behind \\?\, where Win32 hands a name on as it is.
    [[nodiscard]] QString extendedPath(const QString &name) const { return QStringLiteral("\\\\?\\") + path(name); }
    [[nodiscard]] QStringList entries() const
    {
        // Hidden and system files are listed too, so that no stray file goes unseen. QDir sorts by
        // name, ignoring case, by default, and the expected lists are written in that order.
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The folder's files are as init() made them.
    void verifyFolderUntouched() const;

    // Replacing the object deletes the previous row's folder with all that was written there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Win32Names::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(path(longName), numberedSave());
    writeFile(path(otherSaveName), numberedSave(100));
}

void tst_Win32Names::verifyFolderUntouched() const
{
    // The list catches added files: a write to gone.sav:x would leave gone.sav behind. The
    // contents catch a write to slot1.sav::$DATA, which is slot1.sav's own data.
    QCOMPARE(entries(), QStringList({longName, otherSaveName}));
    QCOMPARE(readFile(path(longName)), numberedSave());
    QCOMPARE(readFile(path(otherSaveName)), numberedSave(100));
}

// Supplies the rows of three tests, so a name added here must be refused at all three levels.
// Win32 finds a device name whatever its case or extension, and also with blanks before the dot:
// "COM1 .sav" is still COM1.
void tst_Win32Names::addNoFileRows()
{
    QTest::addColumn<QString>("name"); // in the scratch folder, beside slot1.sav

    QTest::newRow("con") << "CON.sav";
    QTest::newRow("con-alone") << "CON";
    QTest::newRow("nul-in-small-letters") << "nul.sav";
    QTest::newRow("aux-in-mixed-case") << "aUx.SaV";
    QTest::newRow("prn-with-two-extensions") << "PRN.old.sav";
    QTest::newRow("com1-with-a-blank-before-the-dot") << "COM1 .sav";
    QTest::newRow("com9") << "COM9.sav";
    // Windows counts the superscript digits one, two and three as port numbers too.
    QTest::newRow("com-superscript-one") << "COM\u00B9.sav";
    QTest::newRow("lpt1-with-a-dot-and-a-blank-after") << "LPT1.sav. ";
    QTest::newRow("lpt9-alone") << "lpt9";
    QTest::newRow("console-input") << "CONIN$";
    QTest::newRow("console-output-with-extension") << "CONOUT$.sav";
    QTest::newRow("stream-of-the-save") << "slot1.sav:x";
    QTest::newRow("default-stream-of-the-save") << "slot1.sav::$DATA";
    QTest::newRow("stream-of-a-missing-file") << "gone.sav:x";
}

void tst_Win32Names::namesThatAreNoFile_data()
{
    addNoFileRows();
}

void tst_Win32Names::namesThatAreNoFile()
{
    QFETCH(QString, name);
    files::LocalFileSystem fileSystem;

    // The last answer is yes even for gone.sav:x, which has no file behind it: a name that is no
    // file must not pass for a free one.
    QCOMPARE(whatTheQueriesSay(fileSystem, path(name)), QStringLiteral("ordinary file: no, in sight: no, anything: yes"));
    for (const bool writing : {false, true}) {
        try {
            (void)(writing ? fileSystem.openForWriting(path(name)) : fileSystem.openForReading(path(name)));
            QFAIL("A name that is no file opened");
        } catch (const files::Failure &failure) {
            QCOMPARE(failure.description(), files::describe(files::FileSystemError::NotOrdinaryFile));
        }
    }
    verifyFolderUntouched();
}

void tst_Win32Names::noFileInTheWindow_data()
{
    addNoFileRows();
}

void tst_Win32Names::noFileInTheWindow()
{
    QFETCH(QString, name);
    EditorFixture editor;
    // A real save is opened first, so that the view has something to lose when the bad name is
    // refused.
    editor.open(path(otherSaveName));
    const QStringList before = editor.view();

    // Named on the command line or by a drop it is told; typed into the dialog it is not.
    editor.window->openNamedFile(path(name), path(name));
    editor.open(path(name));

    // Exactly one message for the two attempts: a second one, from the dialog, would make the list
    // longer and fail here.
    QCOMPARE(editor.messageBoxes.texts(), QStringList{path(name) + QStringLiteral(" is no file.")});
    QCOMPARE(editor.view(), before);
    verifyFolderUntouched();
}

void tst_Win32Names::noFileOnTheCommandLine_data()
{
    addNoFileRows();
}

void tst_Win32Names::noFileOnTheCommandLine()
{
    QFETCH(QString, name);

    // One run only shows the save, the other would set player 1's gold to 5; both must stop at the
    // name.
    for (const QStringList &options : {QStringList{QStringLiteral("--show")},
                                       QStringList{QStringLiteral("--player"), QStringLiteral("1"),
                                                   QStringLiteral("--gold"), QStringLiteral("5")}}) {
        const Printed printed = runProgram(options + QStringList{path(name)});
        QCOMPARE(printed.status, 1);
        QCOMPARE(printed.output, QStringList());
        QCOMPARE(printed.error, QStringLiteral("krv2sge: ") + path(name) + QStringLiteral(" is no file."));
    }
    verifyFolderUntouched();
}

// Near misses of the device rules: COM10 has a digit too many, LPT0 lies below the range, and in
// slot1.nul.sav the part before the first dot is slot1.
void tst_Win32Names::namesLikeDevicesThatAreFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("extended"); // given behind \\?\, where Win32 reads no device names

    QTest::newRow("console-as-a-longer-name") << "console.sav" << false;
    QTest::newRow("com10") << "COM10.sav" << false;
    QTest::newRow("lpt0") << "LPT0.sav" << false;
    QTest::newRow("nul-within-a-name") << "slot1.nul.sav" << false;
    QTest::newRow("nul-behind-the-extended-prefix") << "NUL.sav" << true;
}

void tst_Win32Names::namesLikeDevicesThatAreFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, extended);
    const QString save = extended ? extendedPath(name) : path(name);
    files::LocalFileSystem fileSystem;
    QVERIFY(writeNewFile(save, numberedSave()));

    QCOMPARE(whatTheQueriesSay(fileSystem, save), QStringLiteral("ordinary file: yes, in sight: yes, anything: yes"));
    // Dropping three characters keeps the dot: COM10.sav becomes COM10.bak. For the extended row
    // the prefix must stay, since a plain NUL.bak would name the device.
    const QString backup = save.chopped(3) + QStringLiteral("bak");
    QCOMPARE(savefile::backupPath(save), backup);
    savefile::backUpOnce(fileSystem, save);
    QCOMPARE(readWholeFile(backup), numberedSave());
}

void tst_Win32Names::shortNameSharesTheLongNamesBackup_data()
{
    QTest::addColumn<bool>("inTheWindow"); // else on the command line

    QTest::newRow("window") << true;
    QTest::newRow("command-line") << false;
}

void tst_Win32Names::shortNameSharesTheLongNamesBackup()
{
    QFETCH(bool, inTheWindow);
    const QString shortName = shortNameOf(path(longName));
    // Short names can be switched off for a volume, which leaves nothing to test.
    if (shortName.isEmpty())
        QSKIP("This file system gives no short names");
    // The short name comes first, so the backup is created through it and must still be called
    // longsavename.bak.
    const QStringList names{path(shortName), path(longName), path(shortName.toLower()),
                            extendedPath(shortName)};
    QByteArray expected = numberedSave();

    // A change by each name in turn: the first makes the backup, the others find it.
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Gold runs from 5000 to 5003, so each pass really changes the save.
        const int gold = 5000 + int(i);
        if (inTheWindow) {
            EditorFixture editor;
            editor.open(names[i]);
            editor.retype(QStringLiteral("Text1"), QString::number(gold));
            QTest::mouseClick(editor.button(QStringLiteral("cmdSave")), Qt::LeftButton);
            QCOMPARE(editor.messageBoxes.texts(), QStringList());
        } else {
            const Printed printed = runProgram(
                {QStringLiteral("--player"), QStringLiteral("1"), QStringLiteral("--gold"), QString::number(gold),
                 names[i]});
            QCOMPARE(printed.error, QString());
            QCOMPARE(printed.status, 0);
        }
        // The expected bytes gather the changes, while the backup must keep the bytes from before
        // the first pass. A backup made again on the second pass would hold 5000 gold.
        savefixture::setAmount(expected, savefile::Resource::Gold, 1, quint32(gold));
        QCOMPARE(entries(), QStringList({longBackupName, longName, otherSaveName}));
        QCOMPARE(readFile(path(longBackupName)), numberedSave());
        QCOMPARE(readFile(path(longName)), expected);
    }
    QCOMPARE(savefile::backupPath(path(shortName)), path(longBackupName));
}

void tst_Win32Names::wildcardsNameNoOtherFilesBackup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("extended"); // behind the \\?\ prefix, else a plain path

    QTest::newRow("star") << "*.sav" << false;
    QTest::newRow("question-mark") << "longsavenam?.sav" << false;
    QTest::newRow("star-behind-the-extended-prefix") << "long*.sav" << true;
    // Windows file searches treat <, > and " as variants of the star, the question mark and the
    // dot, so these names could match longsavename.sav as well.
    QTest::newRow("dos-star") << "long<.sav" << false;
    QTest::newRow("dos-question-mark") << "longsavenam>.sav" << false;
    QTest::newRow("dos-dot") << "longsavename\"sav" << false;
}

// A name that no file can have is read as it is, not as the file that a search for it finds.
void tst_Win32Names::wildcardsNameNoOtherFilesBackup()
{
    QFETCH(QString, name);
    QFETCH(bool, extended);
    const QString save = extended ? extendedPath(name) : path(name);
    // For longsavenam?.sav the answer must be longsavenam?.bak; longsavename.bak would mean that a
    // search had picked the existing save.
    QCOMPARE(savefile::backupPath(save), save.chopped(3) + QStringLiteral("bak"));
}

QTEST_MAIN(tst_Win32Names)
#include "tst_win32names.moc"
