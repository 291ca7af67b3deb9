#include "editorfixture.h"
#include "savefixture.h"
#include "systemfiles.h"
#include "win32calls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <map>
#include <optional>

#include <windows.h>

// The file layer's own Win32 calls, failed one at a time with each error the editor tells apart,
// or the editor ended just before one, while the real window opens and saves: what the player is
// told, what the folder holds then, and that the next action is right.

using files::FileSystemError;
using savefile::Resource;
using savefixture::numberedSave;
using savefixture::readFile;
using savefixture::writeFile;

namespace {

const QString saved = QStringLiteral("Korvanth II - SGE - File modified, but saved.");
const QString notModified = QStringLiteral("Korvanth II - SGE - File not been modified");
const QString saveName = QStringLiteral("slot1.sav");
const QString backupName = QStringLiteral("slot1.bak");
const QString otherSaveName = QStringLiteral("other.sav");
const QString partWritten =
    QStringLiteral("The save could not be written and may be part-written; the backup beside it "
                   "holds an earlier copy.");

// Every Save writes these amounts for this player: both limits and the lowest amount.
constexpr int player = 2;
const QStringList typedAmounts{QStringLiteral("301989887"), QStringLiteral("0"), QStringLiteral("587202559")};
// The second save that an Open opens, and the backup that a later Save finds, each told apart
// from the save by their amounts.
const QByteArray otherSave = numberedSave(100);
const QByteArray earlierBackup = numberedSave(7);

QByteArray savedBytes()
{
    QByteArray bytes = numberedSave();
    savefixture::setAmount(bytes, Resource::Gold, player, 301989887);
    savefixture::setAmount(bytes, Resource::Wood, player, 0);
    savefixture::setAmount(bytes, Resource::Oil, player, 587202559);
    return bytes;
}

// The file a Save was ended on, or could not put right, holds the old or the new amount in each of
// the player's three fields, whole, and every other byte as it was.
bool isPartlySaved(const QByteArray &bytes)
{
    return savefixture::holdsEachAmountOldOrNew(bytes, numberedSave(), savedBytes(), player);
}

// Errors of finding or opening a name.
bool isAboutAName(FileSystemError kind)
{
    switch (kind) {
    case FileSystemError::NotFound:
    case FileSystemError::NameTaken:
    case FileSystemError::NameTooLong:
    case FileSystemError::TooManyLinks:
    case FileSystemError::TooManyOpenFiles:
        return true;
    default:
        return false;
    }
}

bool isAboutWriting(FileSystemError kind)
{
    return kind == FileSystemError::WriteProtected || kind == FileSystemError::DiskFull
        || kind == FileSystemError::FileTooLarge;
}

// Whether Windows can report an error of this kind from the call: errors of a name come from
// calls given one, errors of writing from calls that may write, and the call that only works a
// name out in full fails for a name too long alone.
bool fits(FileSystemError kind, const QString &call)
{
    static const QStringList givenAName{QStringLiteral("CreateFileW"), QStringLiteral("GetFileAttributesW"),
                                        QStringLiteral("SetFileAttributesW"), QStringLiteral("MoveFileExW"),
                                        QStringLiteral("DeleteFileW"), QStringLiteral("FindFirstFileExW"),
                                        QStringLiteral("SetFileInformationByHandle-FileRenameInfo"),
                                        QStringLiteral("NtSetInformationFile-FileLinkInformation")};
    static const QStringList readingOnly{QStringLiteral("ReadFile"), QStringLiteral("GetFileType"),
                                         QStringLiteral("GetFileInformationByHandle"),
                                         QStringLiteral("GetFileAttributesW"), QStringLiteral("GetFileSizeEx"),
                                         QStringLiteral("LockFileEx"), QStringLiteral("UnlockFileEx")};
    if (call == u"GetFullPathNameW")
        return kind == FileSystemError::NameTooLong;
    return (!isAboutAName(kind) || givenAName.contains(call)) && (!isAboutWriting(kind) || !readingOnly.contains(call));
}

// The first error the editor tells apart that Windows can report from the call, of `kind` if named.
systemfiles::SystemError firstErrorFitting(const QString &call, std::optional<FileSystemError> kind = {})
{
    const QList<systemfiles::SystemError> errors = systemfiles::systemErrors();
    return *std::find_if(errors.cbegin(), errors.cend(), [&](const systemfiles::SystemError &error) {
        return fits(error.kind, call) && (!kind || error.kind == *kind);
    });
}

// An Open of a second save while the first is open, a first Save, which makes the backup, and a
// later Save, which finds it.
enum class Action { Open, FirstSave, LaterSave };

} // namespace

/// A folder with a save, and the real window on the real file layer. Each action starts from the
/// same folder and window, put back as a player would: so the window is made once for all rows.
class Scene
{
public:
    explicit Scene(const QString &folder)
        : m_folder(folder)
    {
    }

    [[nodiscard]] QString path(const QString &name) const { return QDir(m_folder).filePath(name); }
    [[nodiscard]] QStringList entries() const
    {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    [[nodiscard]] QStringList messages() const { return editor.messageBoxes.texts(); }

    /// The folder and the window as they are before `action`: the save open at the player, and
    /// for a Save the amounts typed. The save is written anew for each action, which to the
    /// window is another program's change: it opens the save again, as a player would.
    void prepare(Action action)
    {
        std::map<QString, QByteArray> files{{saveName, numberedSave()}};
        if (action == Action::Open)
            files[otherSaveName] = otherSave;
        if (action == Action::LaterSave)
            files[backupName] = earlierBackup;
        // Files are written over rather than deleted and made again, which takes Wine longer.
        for (const QString &name : entries()) {
            if (files.count(name) == 0)
                QFile::remove(path(name));
        }
        for (const auto &[name, bytes] : files)
            writeFile(path(name), bytes);
        openAtThePlayer();
        if (action != Action::Open)
            typeAmounts();
        editor.messageBoxes.shown.clear();
    }

    void openAtThePlayer()
    {
        editor.open(path(saveName));
        if (editor.box(QStringLiteral("plyr"))->text() != QString::number(player))
            editor.pressScrollKey(Qt::Key_Down);
    }

    void typeAmounts()
    {
        editor.retype(QStringLiteral("Text1"), typedAmounts[0]);
        editor.retype(QStringLiteral("Text2"), typedAmounts[1]);
        editor.retype(QStringLiteral("Text3"), typedAmounts[2]);
    }

    void act(Action action)
    {
        if (action == Action::Open)
            editor.open(path(otherSaveName));
        else
            QTest::mouseClick(editor.button(QStringLiteral("cmdSave")), Qt::LeftButton);
    }

    EditorFixture editor;

private:
    QString m_folder;
};

class tst_Win32Faults : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void failureAtAnyCallOfAnOpen_data();
    void failureAtAnyCallOfAnOpen();
    void failureAtAnyCallOfAFirstSave_data();
    void failureAtAnyCallOfAFirstSave();
    void failureAtAnyCallOfALaterSave_data();
    void failureAtAnyCallOfALaterSave();
    void endAtAnyCallOfAFirstSaveLeavesNothingButTheCompleteBackup_data();
    void endAtAnyCallOfAFirstSaveLeavesNothingButTheCompleteBackup();
    void interimNameKeptByTheSystemIsRemoved_data();
    void interimNameKeptByTheSystemIsRemoved();

private:
    // Made when first needed: the rows' data, too, come from its window.
    [[nodiscard]] Scene &scene();
    // The Win32 calls of an action that goes right, in order.
    [[nodiscard]] QStringList callsOf(Action action);
    void addFailureRows(Action action);
    // Rows in which a write of the twelve bytes fails and then, in turn, each call of putting back
    // what it had changed.
    void addFailedWriteBackRows(Action action, const QStringList &calls);
    void checkFailedSave(Action action);
    // Starts the children that end a first Save before each call, up to `callNumber` and a few
    // beyond it, so that several run at a time.
    void startEndedSavesUpTo(int callNumber, int callCount);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Scene> m_scene;
    std::map<int, std::unique_ptr<QTemporaryDir>> m_endedSaveFolders;
    std::map<int, std::unique_ptr<QProcess>> m_endedSaves;
};

void tst_Win32Faults::cleanupTestCase()
{
    m_scene.reset();
}

Scene &tst_Win32Faults::scene()
{
    if (!m_scene) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            qFatal("No temporary folder: %s", qPrintable(m_dir->errorString()));
        m_scene = std::make_unique<Scene>(m_dir->path());
    }
    return *m_scene;
}

QStringList tst_Win32Faults::callsOf(Action action)
{
    scene().prepare(action);
    const win32calls::CallWatch watch;
    scene().act(action);
    return watch.calls();
}

void tst_Win32Faults::addFailureRows(Action action)
{
    QTest::addColumn<int>("failingCall");
    QTest::addColumn<int>("error");
    QTest::addColumn<FileSystemError>("kind");
    QTest::addColumn<bool>("mayFindNothing");
    QTest::addColumn<int>("failingWriteBackCall"); // 0 where only the one call fails
    QTest::addColumn<int>("writeBackError");
    QTest::addColumn<bool>("afterTheWrite");

    const QStringList calls = callsOf(action);
    QCOMPARE(scene().messages(), QStringList());
    QVERIFY(!calls.isEmpty());
    // An Open asks first whether the name is a file: a look that finds nothing is no failure.
    const qsizetype look = action == Action::Open ? calls.indexOf(QStringLiteral("CreateFileW")) : -1;
    // The write is complete once the handle it wrote through is closed; then the amounts are read back.
    const qsizetype lastWrite = calls.lastIndexOf(QStringLiteral("WriteFile"));
    const qsizetype readingBack =
        lastWrite < 0 ? calls.size() : calls.indexOf(QStringLiteral("CloseHandle"), lastWrite) + 1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        for (const systemfiles::SystemError &error : systemfiles::systemErrors()) {
            if (!fits(error.kind, calls[i]))
                continue;
            const bool findsNothing =
                i == look && (error.kind == FileSystemError::NotFound || error.kind == FileSystemError::TooManyLinks);
            QTest::addRow("call-%02d-%s-%s", int(i + 1), qPrintable(calls[i]), error.name)
                << int(i + 1) << error.code << error.kind << findsNothing << 0 << 0 << (i >= readingBack);
        }
    }
    if (action != Action::Open)
        addFailedWriteBackRows(action, calls);
}

void tst_Win32Faults::addFailedWriteBackRows(Action action, const QStringList &calls)
{
    const systemfiles::SystemError diskFull = firstErrorFitting(QStringLiteral("WriteFile"), FileSystemError::DiskFull);
    for (qsizetype write = calls.indexOf(QStringLiteral("WriteFile")); write >= 0;
         write = calls.indexOf(QStringLiteral("WriteFile"), write + 1)) {
        scene().prepare(action);
        QStringList writeBack;
        {
            win32calls::CallWatch watch;
            watch.failCall(int(write + 1), diskFull.code);
            scene().act(action);
            writeBack = watch.calls().sliced(write + 1);
        }
        // The failed write's own handle is closed first; the first write has nothing to put back.
        QCOMPARE(writeBack.takeFirst(), QStringLiteral("CloseHandle"));
        if (!writeBack.contains(QStringLiteral("WriteFile")))
            continue;
        for (qsizetype i = 0; i < writeBack.size(); ++i) {
            const systemfiles::SystemError error = firstErrorFitting(writeBack[i]);
            QTest::addRow("call-%02d-WriteFile-then-call-%02d-%s-%s", int(write + 1), int(write + 3 + i),
                          qPrintable(writeBack[i]), error.name)
                << int(write + 1) << diskFull.code << diskFull.kind << false << int(write + 3 + i) << error.code
                << false;
        }
    }
}

void tst_Win32Faults::failureAtAnyCallOfAnOpen_data()
{
    addFailureRows(Action::Open);
}

void tst_Win32Faults::failureAtAnyCallOfAnOpen()
{
    QFETCH(int, failingCall);
    QFETCH(int, error);
    QFETCH(FileSystemError, kind);
    QFETCH(bool, mayFindNothing);
    Scene &scene = this->scene();
    scene.prepare(Action::Open);
    const QStringList before = scene.editor.view();

    {
        win32calls::CallWatch watch;
        watch.failCall(failingCall, error);
        scene.act(Action::Open);
        QVERIFY(watch.calls().size() >= failingCall);
    }

    // Told in the error's own words with the window as it was, or not told and the file open; a
    // look that finds nothing leaves the window as it was, untold, as for a name that is no file.
    const QStringList openedOther{notModified, openStatus(scene.path(otherSaveName))};
    const QStringList shown{scene.editor.caption(), scene.editor.status()};
    if (!scene.messages().isEmpty()) {
        QCOMPARE(scene.messages(), QStringList{files::describe(kind)});
        QCOMPARE(scene.editor.view(), before);
    } else if (mayFindNothing) {
        QCOMPARE(scene.editor.view(), before);
    } else {
        QCOMPARE(shown, openedOther);
        QCOMPARE(scene.editor.values(), savefixture::numberedAmounts(player, 100));
    }
    QCOMPARE(scene.entries(), QStringList({otherSaveName, saveName}));
    QCOMPARE(readFile(scene.path(saveName)), numberedSave());
    QCOMPARE(readFile(scene.path(otherSaveName)), otherSave);

    scene.editor.messageBoxes.shown.clear();
    scene.act(Action::Open);

    QCOMPARE(scene.messages(), QStringList());
    QCOMPARE(scene.editor.status(), openStatus(scene.path(otherSaveName)));
    QCOMPARE(scene.editor.values(), savefixture::numberedAmounts(player, 100));
}

void tst_Win32Faults::failureAtAnyCallOfAFirstSave_data()
{
    addFailureRows(Action::FirstSave);
}

void tst_Win32Faults::failureAtAnyCallOfAFirstSave()
{
    checkFailedSave(Action::FirstSave);
}

void tst_Win32Faults::failureAtAnyCallOfALaterSave_data()
{
    addFailureRows(Action::LaterSave);
}

void tst_Win32Faults::failureAtAnyCallOfALaterSave()
{
    checkFailedSave(Action::LaterSave);
}

void tst_Win32Faults::checkFailedSave(Action action)
{
    QFETCH(int, failingCall);
    QFETCH(int, error);
    QFETCH(FileSystemError, kind);
    QFETCH(int, failingWriteBackCall);
    QFETCH(int, writeBackError);
    QFETCH(bool, afterTheWrite);
    Scene &scene = this->scene();
    scene.prepare(action);
    const QString captionBefore = scene.editor.caption();
    // The backup as the Save must leave it, whenever there is one.
    const QByteArray backup = action == Action::LaterSave ? earlierBackup : numberedSave();
    const QStringList withBackup{backupName, saveName};

    {
        win32calls::CallWatch watch;
        watch.failCall(failingCall, error);
        if (failingWriteBackCall != 0)
            watch.failCall(failingWriteBackCall, writeBackError);
        scene.act(action);
        QVERIFY(watch.calls().size() >= std::max(failingCall, failingWriteBackCall));
    }

    // Told in the error's own words, with the save as it was until the write is complete, and
    // nothing beside it but a complete backup; or, where putting back what a failed write had
    // changed failed too, told that the save may be part-written; or not told, and saved. A
    // putting back that gets past its failed call (a look at the name) leaves the save as it was.
    if (scene.messages() == QStringList{partWritten} && failingWriteBackCall != 0) {
        QCOMPARE(scene.editor.caption(), captionBefore);
        QVERIFY(isPartlySaved(readFile(scene.path(saveName))));
        QCOMPARE(scene.entries(), withBackup);
    } else if (!scene.messages().isEmpty()) {
        QCOMPARE(scene.messages(), QStringList{files::describe(kind)});
        QCOMPARE(scene.editor.caption(), captionBefore);
        QCOMPARE(readFile(scene.path(saveName)), afterTheWrite ? savedBytes() : numberedSave());
        if (action == Action::FirstSave && scene.entries() == QStringList(saveName))
            QVERIFY(!QFile::exists(scene.path(backupName)));
        else
            QCOMPARE(scene.entries(), withBackup);
    } else {
        QCOMPARE(scene.editor.caption(), saved);
        QCOMPARE(readFile(scene.path(saveName)), savedBytes());
        QCOMPARE(scene.entries(), withBackup);
    }
    if (QFile::exists(scene.path(backupName)))
        QCOMPARE(readFile(scene.path(backupName)), backup);

    scene.editor.messageBoxes.shown.clear();
    scene.act(action);

    QCOMPARE(scene.messages(), QStringList());
    QCOMPARE(scene.editor.caption(), saved);
    QCOMPARE(readFile(scene.path(saveName)), savedBytes());
    QCOMPARE(readFile(scene.path(backupName)), backup);
    QCOMPARE(scene.entries(), withBackup);
}

void tst_Win32Faults::endAtAnyCallOfAFirstSaveLeavesNothingButTheCompleteBackup_data()
{
    QTest::addColumn<int>("endingCall");
    QTest::addColumn<int>("callCount");

    const QStringList calls = callsOf(Action::FirstSave);
    QCOMPARE(scene().messages(), QStringList());
    QVERIFY(!calls.isEmpty());
    for (qsizetype i = 0; i < calls.size(); ++i)
        QTest::addRow("call-%02d-%s", int(i + 1), qPrintable(calls[i])) << int(i + 1) << int(calls.size());
}

void tst_Win32Faults::startEndedSavesUpTo(int callNumber, int callCount)
{
    // Each child takes a while to start under Wine, most of it waiting: several run at once.
    const int ahead = std::max(4, QThread::idealThreadCount());
    for (int call = callNumber; call <= std::min(callNumber + ahead, callCount); ++call) {
        if (m_endedSaves.count(call) != 0)
            continue;
        auto folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        writeFile(folder->filePath(saveName), numberedSave());
        m_endedSaves[call] = win32calls::startEndedChild({folder->path()}, call);
        m_endedSaveFolders[call] = std::move(folder);
    }
}

void tst_Win32Faults::endAtAnyCallOfAFirstSaveLeavesNothingButTheCompleteBackup()
{
    QFETCH(int, endingCall);
    QFETCH(int, callCount);
    startEndedSavesUpTo(endingCall, callCount);
    QProcess &child = *m_endedSaves.at(endingCall);
    const QString folder = m_endedSaveFolders.at(endingCall)->path();
    // A child that ended while the rows before were checked has ended already.
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == win32calls::endedBeforeACall,
             child.readAll().constData());

    Scene scene(folder);
    const QStringList after = scene.entries();
    if (after == QStringList(saveName)) {
        QCOMPARE(readFile(scene.path(saveName)), numberedSave());
    } else {
        QCOMPARE(after, QStringList({backupName, saveName}));
        QCOMPARE(readFile(scene.path(backupName)), numberedSave());
        QVERIFY(isPartlySaved(readFile(scene.path(saveName))));
    }

    // The next Save, in a window as the player starts it again, makes the backup if it is missing,
    // from a save that no write had reached yet.
    scene.openAtThePlayer();
    scene.typeAmounts();
    scene.act(Action::FirstSave);

    QCOMPARE(scene.messages(), QStringList());
    QCOMPARE(scene.editor.caption(), saved);
    QCOMPARE(readFile(scene.path(saveName)), savedBytes());
    QCOMPARE(readFile(scene.path(backupName)), numberedSave());
    QCOMPARE(scene.entries(), QStringList({backupName, saveName}));
    m_endedSaves.erase(endingCall);
    m_endedSaveFolders.erase(endingCall);
}

void tst_Win32Faults::interimNameKeptByTheSystemIsRemoved_data()
{
    QTest::addColumn<QStringList>("failingCalls"); // each fails every time it is made
    QTest::addColumn<QList<int>>("errors");        // one for each failing call
    QTest::addColumn<QString>("message");          // empty where the Save goes right

    const QString link = QStringLiteral("NtSetInformationFile-FileLinkInformation");
    const QString rename = QStringLiteral("SetFileInformationByHandle-FileRenameInfo");
    const int noSuchCall = ERROR_INVALID_FUNCTION;
    const int taken = ERROR_ALREADY_EXISTS;
    const QString nameTaken = files::describe(FileSystemError::NameTaken);
    QTest::newRow("linked-copy") << QStringList() << QList<int>() << QString();
    QTest::newRow("linked-copy-whose-write-fails")
        << QStringList(QStringLiteral("WriteFile")) << QList<int>{ERROR_DISK_FULL}
        << files::describe(FileSystemError::DiskFull);
    QTest::newRow("linked-copy-whose-name-is-refused") << QStringList(link) << QList<int>{taken} << nameTaken;
    // File systems without second names, FAT among them.
    QTest::newRow("renamed-copy") << QStringList(link) << QList<int>{noSuchCall} << QString();
    QTest::newRow("renamed-copy-whose-name-is-refused")
        << QStringList{link, rename} << QList<int>{noSuchCall, taken} << nameTaken;
    QTest::newRow("moved-copy") << QStringList{link, rename} << QList<int>{noSuchCall, noSuchCall} << QString();
    QTest::newRow("moved-copy-whose-name-is-refused")
        << QStringList{link, rename, QStringLiteral("MoveFileExW")} << QList<int>{noSuchCall, noSuchCall, taken}
        << nameTaken;
}

// Simulated, since wineserver's own removal cannot be failed from a Windows program: the system
// is never asked to delete the interim copy as its handle closes, and must not leave it so.
void tst_Win32Faults::interimNameKeptByTheSystemIsRemoved()
{
    QFETCH(QStringList, failingCalls);
    QFETCH(QList<int>, errors);
    QFETCH(QString, message);
    Scene &scene = this->scene();
    scene.prepare(Action::FirstSave);
    const QString captionBefore = scene.editor.caption();

    {
        win32calls::CallWatch watch;
        watch.keepNamesAsHandlesClose();
        for (qsizetype i = 0; i < failingCalls.size(); ++i)
            watch.failEveryCall(failingCalls[i], errors[i]);
        scene.act(Action::FirstSave);
    }

    if (message.isEmpty()) {
        QCOMPARE(scene.messages(), QStringList());
        QCOMPARE(scene.editor.caption(), saved);
        QCOMPARE(scene.entries(), QStringList({backupName, saveName}));
        QCOMPARE(readFile(scene.path(backupName)), numberedSave());
        QCOMPARE(readFile(scene.path(saveName)), savedBytes());
    } else {
        QCOMPARE(scene.messages(), QStringList{message});
        QCOMPARE(scene.editor.caption(), captionBefore);
        QCOMPARE(scene.entries(), QStringList(saveName));
        QCOMPARE(readFile(scene.path(saveName)), numberedSave());
    }
}

namespace {

// The child of a kill test: a first Save in `folder`, ended just before its Win32 call `callNumber`.
// Its status is 0 where the Save made fewer calls.
int saveEndedBeforeCall(const QString &folder, int callNumber)
{
    Scene scene(folder);
    scene.prepare(Action::FirstSave);
    win32calls::CallWatch watch;
    watch.endProcessBefore(callNumber);
    scene.act(Action::FirstSave);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    const std::optional<int> endedChild = win32calls::runAsEndedChild(
        [](const QStringList &arguments, int callNumber) { return saveEndedBeforeCall(arguments.at(0), callNumber); });
    if (endedChild)
        return *endedChild;
    tst_Win32Faults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_win32faults.moc"
