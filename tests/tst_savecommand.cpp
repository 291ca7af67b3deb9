#include "backup.h"
#include "changeinathread.h"
#include "changelock.h"
#include "recordingfilesystem.h"
#include "savecommand.h"
#include "savefixture.h"
#include "startedprogram.h"
#include "systemfiles.h"

#include "localfilesystem.h"

#ifdef Q_OS_WIN
#include "win32calls.h"
#endif

#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

using savefile::Resource;
using namespace Qt::StringLiterals;
// The fixtures and the messages of a Save.
using namespace savefixture;

namespace {

// The columns end at characters 6, 18, 30 and 42, where the widths in playerLine() put the right
// edges of the numbers (6, then three times 2 + 10). A change to one needs the same change to the
// other.
const QString header = QStringLiteral("Player        Gold        Wood         Oil");
const QString noSuchPlayer = QStringLiteral("The player number must be from 1 to 8.");

// The file-system calls of a change: isOrdinaryFile for the save; isSameFile for whether the
// backup's name leads to it; openForReading and close for whether it can be read; openForWriting,
// size and close for its length; openToLock and tryToLock; its reading: openForReading, three
// reads, close; isOrdinaryFileInSight and copy for the backup; openForWriting, size, three reads
// of the fields it replaces, three writes, close; and the reading back, as before.
constexpr int callOfTheLookAtTheBackup = 2;
constexpr int firstCallOfTheLengthCheck = callOfTheLookAtTheBackup + 3;
constexpr int firstCallOfTheLock = firstCallOfTheLengthCheck + 3;
constexpr int firstCallOfTheReading = firstCallOfTheLock + 2;
constexpr int firstCallOfTheBackup = firstCallOfTheReading + 5;
constexpr int firstCallOfTheWrite = firstCallOfTheBackup + 2;
constexpr int firstCallOfTheReadingBack = firstCallOfTheWrite + 2 + 3 + 3 + 1;
constexpr int lastCallOfAChange = firstCallOfTheReadingBack + 4;

// A player's line of the table, as a script would read it.
QString playerLine(int player, quint32 gold, quint32 wood, quint32 oil)
{
    return QString::asprintf("%6d  %10u  %10u  %10u", player, gold, wood, oil);
}

QString playerLine(const QByteArray &save, int player)
{
    // A copy is padded, so the caller's bytes keep their length. The 500 bytes of shortSave() grow
    // by 96 zero bytes here, which lets amountIn() read every field.
    QByteArray bytes = save;
    // Bytes past the end of a short file read as 0.
    if (bytes.size() < 596)
        bytes.resize(596, '\0');
    return playerLine(player, amountIn(bytes, Resource::Gold, player), amountIn(bytes, Resource::Wood, player),
                      amountIn(bytes, Resource::Oil, player));
}

QStringList showLines(const QByteArray &save)
{
    QStringList lines{header};
    for (int player = savefile::firstPlayer; player <= savefile::lastPlayer; ++player)
        lines += playerLine(save, player);
    return lines;
}

// The cut at 500 bytes leaves player 1's gold and wood in the file but drops the oil, which
// therefore reads as 0 in the rows that use this save.
QByteArray shortSave()
{
    return numberedSave().first(500);
}

// A save whose player 1 holds more gold than the window would ever store.
QByteArray saveWithTooMuchGold()
{
    QByteArray bytes = numberedSave();
    // 0xFFFFFFFF is 4294967295, far above the gold limit of 301989887, and still fits the 32-bit
    // field.
    setAmount(bytes, Resource::Gold, 1, 0xFFFFFFFF);
    return bytes;
}

struct Printed
{
    // Stays at -1 when the program did not run to a normal end. No row expects that number, so
    // such a run fails at the first comparison of the status.
    int exitStatus = -1;
    QStringList output;
    QString error;
};

// The built program, as a shell or a script starts it, with no desktop to reach: none is needed.
Printed runProgram(const QString &program, const QStringList &arguments, const QString &locale)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    // Windows ends printed lines with CR LF.
    process.start(program, arguments, QIODevice::ReadOnly | QIODevice::Text);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    QStringList errors = printedLines(process.readAllStandardError());
    // Each message begins with the program's name, as command-line tools begin theirs.
    const QString programName = QStringLiteral("krv2sge: ");
    for (QString &error : errors)
        error = error.startsWith(programName) ? error.sliced(programName.size()) : u"(unnamed) "_s + error;
    return {process.exitCode(), printedLines(process.readAllStandardOutput()), errors.join(u'\n')};
}

// What a row expects beside the save afterwards: no slot1.bak, or one with the bytes the save had
// before the program ran.
enum class Backup { None, OfTheSaveAsItWas };

// Player 2 is given both limits and the lowest amount in the save `save`.
cli::SaveCommand changeOfPlayer2(const QString &save)
{
    cli::SaveCommand command;
    command.kind = cli::SaveCommand::Kind::Change;
    command.saveFile = save;
    command.saveFileName = save;
    command.player = QStringLiteral("2");
    // The order is gold, wood, oil, as in withAmounts(). Both limits are themselves allowed
    // values; one more is refused in the rows of commandLines_data().
    command.amounts = {QStringLiteral("301989887"), QStringLiteral("0"), QStringLiteral("587202559")};
    return command;
}

// Initialised at start-up rather than inside a test, so numberedSave() and withAmounts() must not
// depend on objects of other source files that are initialised at run time.
const QByteArray changedSave = withAmounts(numberedSave(), 2, 301989887, 0, 587202559);

// A change of player 2's `resource` alone.
cli::SaveCommand changeOfPlayer2(const QString &save, Resource resource, quint32 amount)
{
    cli::SaveCommand command = changeOfPlayer2(save);
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i)
        command.amounts[i] = savefile::resourceFields[i].resource == resource ? std::optional(QString::number(amount))
                                                                           : std::nullopt;
    return command;
}

ChangeInAThread::Change runOf(const cli::SaveCommand &command)
{
    return [command](files::FileSystem &fileSystem) { return cli::run(command, fileSystem).exitStatus; };
}

} // namespace

// Lets a Backup travel in a QVariant, which is how addColumn() and QFETCH pass it from the rows to
// the test. The macro specialises a Qt template and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Backup)

class tst_SaveCommand : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files that another one left.
    void init();

    void commandLines_data();
    void commandLines();
    void saveThatCannotBeReadOrWrittenAsAnOrdinaryUser_data();
    void saveThatCannotBeReadOrWrittenAsAnOrdinaryUser();
    void backupMadeOnTheFirstChangeAndLeftAloneOnTheSecond();

    void hiddenOrSystemSaveIsChangedLikeAnyOther_data();
    void hiddenOrSystemSaveIsChangedLikeAnyOther();
    void faultAtAnyCallOfAChange_data();
    void faultAtAnyCallOfAChange();
    void killedAtAnySystemCallOfAChangeLosesNothing();

    void saveWhoseBackupWouldBeItselfIsRefused_data();
    void saveWhoseBackupWouldBeItselfIsRefused();
    void saveHeldByAnotherProgramIsToldAfterAWait_data();
    void saveHeldByAnotherProgramIsToldAfterAWait();
    void twoChangesAtOnceBothLand();

private:
    [[nodiscard]] QString path(const QString &name) const { return m_dir->filePath(name); }
    [[nodiscard]] QString savePath() const { return path(QStringLiteral("slot1.sav")); }
    [[nodiscard]] QString backup() const { return path(QStringLiteral("slot1.bak")); }
    [[nodiscard]] QStringList withPaths(QStringList texts) const;
    [[nodiscard]] QStringList entries() const
    {
        // Hidden and system entries are included so that a leftover temporary file would be
        // noticed. The default order is by name, which puts slot1.bak before slot1.sav; the
        // expected lists rely on that.
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    [[nodiscard]] cli::SaveCommand changeOfPlayer2() const { return ::changeOfPlayer2(savePath()); }
    // Runs the change in a child that is killed just before its call `callNumber`: a system call
    // on Linux, a Win32 file call on Windows. `ranToTheEnd` where it made fewer calls.
    void changeKilledBefore(int callNumber, bool &ranToTheEnd);
    // Runs the change held just before the first byte of its write until `whileHeld` returns: in a
    // child stopped at that system call on Linux, in a thread stopped at that call on Windows.
    void changeHeldInsideItsWrite(const cli::SaveCommand &command, const std::function<void()> &whileHeld);

    // Owns the folder: replacing or destroying the object deletes the folder and its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SaveCommand::init()
{
    // The new folder is made before the assignment deletes the one of the previous test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// SAVE, FOLDER and MISSING stand for a save in the test's folder, the folder, and a name in it
// that nothing bears.
QStringList tst_SaveCommand::withPaths(QStringList texts) const
{
    // The words are replaced anywhere in a text, so the same function serves for arguments and for
    // messages such as "The file MISSING was not found." A new row must not use these words in
    // capitals for anything else.
    for (QString &text : texts) {
        text.replace(QStringLiteral("SAVE"), savePath());
        text.replace(QStringLiteral("FOLDER"), m_dir->path());
        text.replace(QStringLiteral("MISSING"), path(QStringLiteral("missing.sav")));
    }
    return texts;
}

void tst_SaveCommand::commandLines_data()
{
    QTest::addColumn<QByteArray>("save");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("error"); // without the usage that follows a misuse
    QTest::addColumn<QByteArray>("saveAfter");
    QTest::addColumn<Backup>("backup");

    const QByteArray numbered = numberedSave();
    const auto addChange = [&](const char *name, const QStringList &amounts, const QString &locale, quint32 gold,
                               quint32 wood, quint32 oil) {
        QTest::newRow(name) << numbered << QStringList{"--player", "3"} + amounts + QStringList{"SAVE"} << locale << 0
                            << QStringList{header, playerLine(3, gold, wood, oil)} << ""
                            << withAmounts(numbered, 3, gold, wood, oil) << Backup::OfTheSaveAsItWas;
    };
    const auto addRefusal = [&](const char *name, const QStringList &amounts, const QString &locale,
                                const QString &message) {
        QTest::newRow(name) << numbered << QStringList{"--player", "3"} + amounts + QStringList{"SAVE"} << locale << 1
                            << QStringList() << message << numbered << Backup::None;
    };
    const auto addFailure = [&](const char *name, const QByteArray &save, const QStringList &arguments,
                                const QString &message) {
        QTest::newRow(name) << save << arguments << "C" << 1 << QStringList() << message << save << Backup::None;
    };
    const auto addMisuse = [&](const char *name, const QStringList &arguments, const QString &reason) {
        QTest::newRow(name) << numbered << arguments << "C" << 2 << QStringList() << reason << numbered << Backup::None;
    };

    QTest::newRow("show") << numbered << QStringList{"--show", "SAVE"} << "C" << 0 << showLines(numbered) << ""
                          << numbered << Backup::None;
    QTest::newRow("show-short-file") << shortSave() << QStringList{"--show", "SAVE"} << "C" << 0
                                     << showLines(shortSave()) << "" << shortSave() << Backup::None;
    addFailure("show-missing-file", numbered, {"--show", "MISSING"}, "The file MISSING was not found.");
    addFailure("show-folder", numbered, {"--show", "FOLDER"}, "FOLDER is no file.");

    addChange("gold-alone", {"--gold", "5"}, "C", 5, 3002, 3003);
    addChange("wood-alone", {"--wood", "6"}, "C", 3001, 6, 3003);
    addChange("oil-alone", {"--oil", "7"}, "C", 3001, 3002, 7);
    addChange("all-three", {"--gold", "5", "--wood", "6", "--oil", "7"}, "C", 5, 6, 7);
    addChange("all-three-with-equals", {"--gold=5", "--wood=6", "--oil=7"}, "C", 5, 6, 7);
    addChange("zeros", {"--gold", "0", "--wood", "0", "--oil", "0"}, "C", 0, 0, 0);
    addChange("every-limit", {"--gold", "301989887", "--wood", "301989887", "--oil", "587202559"}, "C", 301989887,
              301989887, 587202559);

    addRefusal("gold-limit-plus-one", {"--gold", "301989888"}, "C", goldRange);
    addRefusal("wood-limit-plus-one", {"--wood", "301989888"}, "C", woodRange);
    addRefusal("oil-limit-plus-one", {"--oil", "587202560"}, "C", oilRange);
    addRefusal("gold-and-oil-out-names-gold", {"--oil", "600000000", "--gold", "400000000"}, "C", goldRange);
    QTest::newRow("unnamed-amount-out-of-range-is-left-alone")
        << saveWithTooMuchGold() << QStringList{"--player", "1", "--oil", "5", "SAVE"} << "C" << 0
        << QStringList{header, playerLine(1, 0xFFFFFFFF, 1002, 5)} << "" << withAmounts(saveWithTooMuchGold(), 1,
                                                                                         0xFFFFFFFF, 1002, 5)
        << Backup::OfTheSaveAsItWas;
    QTest::newRow("player-alone-writes-nothing")
        << numbered << QStringList{"--player", "3", "SAVE"} << "C" << 0 << QStringList{header, playerLine(3, 3001, 3002, 3003)}
        << "" << numbered << Backup::None;
    QTest::newRow("player-alone-of-a-short-file-reads-0-past-the-end")
        << shortSave() << QStringList{"--player", "1", "SAVE"} << "C" << 0
        << QStringList{header, playerLine(shortSave(), 1)} << "" << shortSave() << Backup::None;

    addFailure("player-0", numbered, {"--player", "0", "--gold", "5", "SAVE"}, noSuchPlayer);
    addFailure("player-9", numbered, {"--player", "9", "--gold", "5", "SAVE"}, noSuchPlayer);
    addFailure("change-missing-file", numbered, {"--player", "1", "--gold", "5", "MISSING"},
               "The file MISSING was not found.");
    addFailure("change-folder", numbered, {"--player", "1", "--gold", "5", "FOLDER"}, "FOLDER is no file.");
    // The window lengthens such a file; a change from the command line leaves it as it is.
    addFailure("change-short-file", shortSave(), {"--player", "1", "--gold", "7", "SAVE"},
               "SAVE is too short to hold player 1's amounts: it has 500 bytes, and they need 568 bytes.");
    addFailure("change-empty-file", {}, {"--player", "1", "--gold", "7", "SAVE"},
               "SAVE is too short to hold player 1's amounts: it has 0 bytes, and they need 568 bytes.");
    addFailure("change-of-the-last-player-one-byte-short", numberedSave().first(595),
               {"--player", "8", "--oil", "7", "SAVE"},
               "SAVE is too short to hold player 8's amounts: it has 595 bytes, and they need 596 bytes.");
    addFailure("change-of-a-one-byte-file", "x", {"--player", "1", "--wood", "7", "SAVE"},
               "SAVE is too short to hold player 1's amounts: it has 1 byte, and they need 568 bytes.");
    QTest::newRow("change-of-a-file-just-long-enough")
        << numberedSave().first(568) << QStringList{"--player", "1", "--gold", "7", "SAVE"} << "C" << 0
        << QStringList{header, playerLine(1, 7, 1002, 1003)} << "" << withAmounts(numberedSave().first(568), 1, 7, 1002, 1003)
        << Backup::OfTheSaveAsItWas;
    QTest::newRow("change-player-8")
        << numbered << QStringList{"--player", "8", "--oil", "587202559", "SAVE"} << "C" << 0
        << QStringList{header, playerLine(8, 8001, 8002, 587202559)} << ""
        << withAmounts(numbered, 8, 8001, 8002, 587202559) << Backup::OfTheSaveAsItWas;

    addMisuse("show-and-player", {"--show", "--player", "1", "SAVE"},
              "--show changes nothing: leave out --player, --gold, --wood and --oil.");
    addMisuse("gold-without-player", {"--gold", "5", "SAVE"},
              "--gold, --wood and --oil change the player that --player names.");
    addMisuse("show-without-save", {"--show"}, "Name the save file.");
    addMisuse("change-without-save", {"--player", "1", "--gold", "5"}, "Name the save file.");
    addMisuse("player-without-number", {"--player"}, "Missing value after '--player'.");
    addMisuse("change-of-two-saves", {"--player", "1", "--gold", "5", "SAVE", "SAVE"},
              "--player changes one save at a time: name only one.");

    // Several saves shown at once, each under its name as head heads each file, the status the worst.
    const QStringList shown = showLines(numbered);
    QTest::newRow("show-two-saves") << numbered << QStringList{"--show", "SAVE", "SAVE"} << "C" << 0
                                    << QStringList{"==> SAVE <=="} + shown + QStringList{"", "==> SAVE <=="} + shown
                                    << "" << numbered << Backup::None;
    QTest::newRow("show-a-missing-save-and-one-there")
        << numbered << QStringList{"--show", "MISSING", "SAVE"} << "C" << 1 << QStringList{"==> SAVE <=="} + shown
        << "The file MISSING was not found." << numbered << Backup::None;

    // Windows' prompts pass a wildcard on as it is, and the program matches it as dir does; a POSIX
    // shell has matched it already, and a name that still holds one is a file's own.
    if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows) {
        QTest::newRow("show-a-wildcard") << numbered << QStringList{"--show", "FOLDER/*.SAV"} << "C" << 0
                                         << showLines(numbered) << "" << numbered << Backup::None;
        QTest::newRow("show-a-wildcard-and-a-save")
            << numbered << QStringList{"--show", "FOLDER/s*.sav", "SAVE"} << "C" << 0
            << QStringList{"==> FOLDER/slot1.sav <=="} + shown + QStringList{"", "==> SAVE <=="} + shown << ""
            << numbered << Backup::None;
        addFailure("show-a-wildcard-that-matches-nothing", numbered, {"--show", "FOLDER/*.dat"},
                   "The file FOLDER/*.dat was not found.");
    } else {
        addFailure("show-a-wildcard", numbered, {"--show", "FOLDER/*.sav"}, "The file FOLDER/*.sav was not found.");
    }
    // A name's control characters are shown as their bytes, so that the message stays one line and
    // sends the terminal nothing. Windows takes no C0 controls in a name.
#ifdef Q_OS_WIN
    addFailure("show-missing-file-with-control-characters", numbered,
               {"--show", QStringLiteral("FOLDER/del\x7f\u009bcsi\u0085next-line.sav")},
               "The file FOLDER/del\\x7F\\xC2\\x9Bcsi\\xC2\\x85next-line.sav was not found.");
#else
    addFailure("show-missing-file-with-control-characters", numbered,
               {"--show", QStringLiteral("FOLDER/line\nbreak\ttab\x1b[31mred\x7f\u009b\u2028.sav")},
               "The file FOLDER/line\\x0Abreak\\x09tab\\x1B[31mred\\x7F\\xC2\\x9B\\xE2\\x80\\xA8.sav was not found.");
    // An input/output error on reading, as the system's memory gives one where nothing is there.
    addFailure("show-that-meets-an-input-output-error", numbered, {"--show", "/proc/self/mem"},
               "Cannot read the save /proc/self/mem: The drive failed to read or write the data (an input/output "
               "error).");
#endif
}

void tst_SaveCommand::commandLines()
{
    QFETCH(QByteArray, save);
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(int, exitStatus);
    QFETCH(QStringList, output);
    QFETCH(QString, error);
    QFETCH(QByteArray, saveAfter);
    QFETCH(Backup, backup);
    if (locale != u"C")
        SKIP_IF_CANNOT(whyLocaleIsNotTakenFromTheEnvironment());
    writeFile(savePath(), save);

    const Printed printed = runProgram(QStringLiteral(KRV2SGE_PROGRAM), withPaths(arguments), locale);

    QCOMPARE(printed.exitStatus, exitStatus);
    QCOMPARE(printed.output, withPaths(output));
    // A misuse ends with a reminder of the usage.
    QCOMPARE(printed.error.section(QStringLiteral(" Usage: "), 0, 0), withPaths({error}).constFirst());
    QCOMPARE(readFile(savePath()), saveAfter);
    QCOMPARE(QFile::exists(this->backup()), backup == Backup::OfTheSaveAsItWas);
    // Nothing else is made, whatever the outcome.
    QCOMPARE(entries(), backup == Backup::OfTheSaveAsItWas ? QStringList({u"slot1.bak"_s, u"slot1.sav"_s})
                                                           : QStringList{u"slot1.sav"_s});
    if (backup == Backup::OfTheSaveAsItWas)
        QCOMPARE(readFile(this->backup()), save);
}

void tst_SaveCommand::saveThatCannotBeReadOrWrittenAsAnOrdinaryUser_data()
{
    QTest::addColumn<int>("mode"); // the save's permission bits; -1 for the system's read-only mark
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error"); // after the program's name

    QTest::newRow("read-only-change") << -1 << QStringList{"--player", "2", "--gold", "5"}
                                      << "Cannot write the save SAVE: Access to the file was denied.";
    // Told as what it is, though the change would write it too.
    QTest::newRow("unreadable-change") << 0 << QStringList{"--player", "2", "--gold", "5"}
                                       << "Cannot read the save SAVE: Access to the file was denied.";
    QTest::newRow("unreadable-show") << 0 << QStringList{"--show"}
                                     << "Cannot read the save SAVE: Access to the file was denied.";
    QTest::newRow("write-only-change") << 0200 << QStringList{"--player", "2", "--gold", "5"}
                                       << "Cannot read the save SAVE: Access to the file was denied.";
}

// As root, who reads and writes any file, the program runs as an ordinary user.
void tst_SaveCommand::saveThatCannotBeReadOrWrittenAsAnOrdinaryUser()
{
    QFETCH(int, mode);
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    SKIP_IF_CANNOT(mode < 0 ? whyReadOnlyFilesAreWritten() : systemfiles::whyNotPermissionBits(mode));
    writeFile(savePath(), numberedSave());
    QVERIFY(mode < 0 ? systemfiles::makeReadOnly(savePath()) : systemfiles::setPermissionBits(savePath(), mode));
    // An ordinary user may make the backup beside it, so that only the save itself can refuse.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ReadOther
                                                     | QFile::WriteOther | QFile::ExeOther));
    const OrdinaryUserCommand command = asOrdinaryUser(QStringLiteral(KRV2SGE_PROGRAM), options + QStringList{savePath()});

    const Printed printed = runProgram(command.program, command.arguments, QStringLiteral("C"));

    QCOMPARE(printed.exitStatus, 1);
    QCOMPARE(printed.output, QStringList());
    QCOMPARE(printed.error, withPaths({error}).constFirst());
    // Readable again by the test, whoever runs it.
    if (mode >= 0)
        QVERIFY(systemfiles::setPermissionBits(savePath(), 0600));
    QCOMPARE(readFile(savePath()), numberedSave());
    // Refused before the backup is made: the folder is as it was.
    QCOMPARE(entries(), QStringList{u"slot1.sav"_s});
}

void tst_SaveCommand::backupMadeOnTheFirstChangeAndLeftAloneOnTheSecond()
{
    writeFile(savePath(), numberedSave());
    const auto change = [&](const QString &gold) {
        return runProgram(QStringLiteral(KRV2SGE_PROGRAM), {"--player", "1", "--gold", gold, savePath()},
                          QStringLiteral("C"));
    };

    QCOMPARE(change(QStringLiteral("11")).exitStatus, 0);
    // Gold is 11 in the save by now, while the backup has the bytes from before the first change.
    // The second change must not overwrite it with a save that already holds 11.
    QCOMPARE(readFile(backup()), numberedSave());
    const Printed second = change(QStringLiteral("22"));

    QCOMPARE(second.exitStatus, 0);
    QCOMPARE(second.output, QStringList({header, playerLine(1, 22, 1002, 1003)}));
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, 22, 1002, 1003));
    QCOMPARE(readFile(backup()), numberedSave());
    QCOMPARE(entries(), QStringList({QStringLiteral("slot1.bak"), QStringLiteral("slot1.sav")}));
}

void tst_SaveCommand::hiddenOrSystemSaveIsChangedLikeAnyOther_data()
{
    QTest::addColumn<bool>("hidden"); // else a system file

    QTest::newRow("hidden-save") << true;
    QTest::newRow("system-save") << false;
}

// As the window opens such a save from the command line, the dialog or a drop.
void tst_SaveCommand::hiddenOrSystemSaveIsChangedLikeAnyOther()
{
    QFETCH(bool, hidden);
    SKIP_IF_CANNOT(systemfiles::whyNot(systemfiles::Special::FileAttributes));
    writeFile(savePath(), numberedSave());
    QVERIFY(hidden ? systemfiles::makeHidden(savePath()) : systemfiles::makeSystemFile(savePath()));
    files::LocalFileSystem fileSystem;

    const cli::Outcome changed = cli::run(changeOfPlayer2(), fileSystem);

    QCOMPARE(changed.error, QString());
    QCOMPARE(changed.exitStatus, 0);
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 2, 301989887, 0, 587202559));
    QCOMPARE(readFile(backup()), numberedSave());
}

void tst_SaveCommand::faultAtAnyCallOfAChange_data()
{
    QTest::addColumn<int>("failingCall");

    for (int call = 1; call <= lastCallOfAChange; ++call)
        QTest::addRow("call-%d", call) << call;
}

// What a change tells of a failure at its call `call`: the step and the file; once the bytes are on
// the disk, that the change was saved.
QString toldOfAFailureAt(int call, const QString &save, const QString &description)
{
    if (call >= firstCallOfTheReadingBack)
        return u"The change was saved in "_s + save + u", but reading it back failed: "_s + description;
    if (call >= firstCallOfTheLock && call < firstCallOfTheReading)
        return u"Cannot lock the save "_s + save + u": "_s + description;
    if (call == callOfTheLookAtTheBackup)
        return u"Cannot look at the backup "_s + savefile::backupPath(save) + u": "_s + description;
    if (call >= firstCallOfTheWrite || (call >= firstCallOfTheLengthCheck && call < firstCallOfTheLock))
        return u"Cannot write the save "_s + save + u": "_s + description;
    if (call >= firstCallOfTheBackup)
        return u"Cannot make the backup "_s + savefile::backupPath(save) + u": "_s + description;
    return u"Cannot read the save "_s + save + u": "_s + description;
}

// The window's Save tests put the same faults on the same calls.
void tst_SaveCommand::faultAtAnyCallOfAChange()
{
    QFETCH(int, failingCall);
    const QString description = QStringLiteral("The disk is full.");
    writeFile(savePath(), numberedSave());
    RecordingFileSystem fileSystem;
    fileSystem.failCall(failingCall, description);

    const cli::Outcome failed = cli::run(changeOfPlayer2(), fileSystem);

    // After the failing call the change only puts back what it had written.
    for (const QString &call : fileSystem.log().sliced(failingCall))
        QVERIFY2(call == u"openForWriting" || call.startsWith(u"writeAt ") || call == u"close",
                 qPrintable(call));
    const bool done = failingCall >= firstCallOfTheReadingBack;
    QCOMPARE(failed.error, toldOfAFailureAt(failingCall, savePath(), description));
    QCOMPARE(failed.exitStatus, done ? 0 : 1);
    QCOMPARE(failed.output, done ? QStringList({header, playerLine(2, 301989887, 0, 587202559)}) : QStringList());
    // Until the write is complete the save holds every byte as it was; once the reading back has
    // begun it holds the new amounts, and the backup holds the save as it was.
    const QByteArray after = readFile(savePath());
    QCOMPARE(after, done ? withAmounts(numberedSave(), 2, 301989887, 0, 587202559) : numberedSave());
    // Nothing is made before every check has passed.
    if (failingCall < firstCallOfTheBackup)
        QCOMPARE(entries(), QStringList{u"slot1.sav"_s});
    if (after != numberedSave())
        QCOMPARE(readFile(backup()), numberedSave());
    QVERIFY(!QFile::exists(backup()) || readFile(backup()) == numberedSave());
    QCOMPARE(entries().size(), QFile::exists(backup()) ? 2 : 1);

    const cli::Outcome next = cli::run(changeOfPlayer2(), fileSystem);

    QCOMPARE(next.exitStatus, 0);
    QCOMPARE(next.output, QStringList({header, playerLine(2, 301989887, 0, 587202559)}));
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 2, 301989887, 0, 587202559));
    QCOMPARE(readFile(backup()), numberedSave());
}

// Windows ends a child of this program just before a Win32 call of its file layer, through the
// call watch; Linux traces a forked child and kills it before a system call.
#ifdef Q_OS_WIN
void tst_SaveCommand::changeKilledBefore(int callNumber, bool &ranToTheEnd)
{
    const std::unique_ptr<QProcess> child = win32calls::startEndedChild({savePath()}, callNumber);
    QVERIFY(child->waitForFinished(60000));
    QVERIFY2(child->exitStatus() == QProcess::NormalExit
                 && (child->exitCode() == 0 || child->exitCode() == win32calls::endedBeforeACall),
             child->readAll().constData());
    ranToTheEnd = child->exitCode() == 0;
}

void tst_SaveCommand::changeHeldInsideItsWrite(const cli::SaveCommand &command, const std::function<void()> &whileHeld)
{
    ChangeInAThread held(runOf(command), u"writeAt"_s, 1);
    QVERIFY(held.waitUntilStopped());
    whileHeld();
    QCOMPARE(held.finish(), 0);
}

namespace {

// An empty reason means that nothing stands in the way, so SKIP_IF_CANNOT lets the test run.
QString whyChangesCannotBeKilled()
{
    return {};
}

} // namespace

#else
void tst_SaveCommand::changeKilledBefore(int callNumber, bool &ranToTheEnd)
{
    const cli::SaveCommand command = changeOfPlayer2();
    int calls = 0;
    ranToTheEnd = systemfiles::runTraced(
        [&] {
            files::LocalFileSystem fileSystem;
            if (cli::run(command, fileSystem).exitStatus != 0)
                throw std::runtime_error("the change failed");
        },
        [&](const systemfiles::SystemCall &) { return ++calls == callNumber; });
}

void tst_SaveCommand::changeHeldInsideItsWrite(const cli::SaveCommand &command, const std::function<void()> &whileHeld)
{
    bool held = false;
    const bool ended = systemfiles::runTraced(
        [&] {
            files::LocalFileSystem fileSystem;
            if (cli::run(command, fileSystem).exitStatus != 0)
                throw std::runtime_error("the change failed");
        },
        [&](const systemfiles::SystemCall &call) {
            if (call.writesAtAnOffset && !held) {
                held = true;
                whileHeld();
            }
            return false;
        });
    QVERIFY(ended);
    QVERIFY(held);
}

namespace {

QString whyChangesCannotBeKilled()
{
    return systemfiles::whyNot(systemfiles::Special::SystemCallTracing);
}

} // namespace

#endif

void tst_SaveCommand::killedAtAnySystemCallOfAChangeLosesNothing()
{
    SKIP_IF_CANNOT(whyChangesCannotBeKilled());
    int killedBeforeTheBackup = 0;
    int killedWithTheBackupMade = 0;
    for (int killedBefore = 1;; ++killedBefore) {
        writeFile(savePath(), numberedSave());
        QFile::remove(backup());
        bool ended = false;
        changeKilledBefore(killedBefore, ended);
        if (QTest::currentTestFailed())
            return;
        const QByteArray after = readFile(savePath());
        if (ended) {
            QCOMPARE(after, changedSave);
            break;
        }
        const QString where = QStringLiteral("killed before call %1").arg(killedBefore);
        const savefixture::LeftAfterAStop left =
            savefixture::leftAfterAStop(savePath(), numberedSave(), changedSave, 2);
        QVERIFY2(left.wrong.isEmpty(), qPrintable(where + u": "_s + left.wrong));
        ++(left.backedUp ? killedWithTheBackupMade : killedBeforeTheBackup);

        // The next change, as a script runs it again, makes the backup if it is missing, from a
        // save that no write had reached yet.
        files::LocalFileSystem fileSystem;
        const cli::Outcome next = cli::run(changeOfPlayer2(), fileSystem);
        QVERIFY2(next.exitStatus == 0, qPrintable(where + u' ' + next.error));
        QVERIFY2(readFile(savePath()) == changedSave, qPrintable(where));
        QVERIFY2(readFile(backup()) == numberedSave(), qPrintable(where));
        const QStringList afterTheNext{QStringLiteral("slot1.bak"), QStringLiteral("slot1.sav")};
        QVERIFY2(entries() == afterTheNext, qPrintable(where + u' ' + entries().join(u' ')));
    }
    QVERIFY(killedBeforeTheBackup > 0);
    QVERIFY(killedWithTheBackupMade > 0);
}

void tst_SaveCommand::saveWhoseBackupWouldBeItselfIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<BackupLink>("backupLink");
    QTest::addColumn<bool>("refused");

    QTest::newRow("bak-extension") << "slot1.bak" << BackupLink::None << true;
    QTest::newRow("ending-in-bak-with-no-extension") << "sabak" << BackupLink::None << true;
    // Windows takes names without regard to case: slot1.BAK's backup slot1.bak is the file itself.
    QTest::newRow("bak-extension-in-capitals") << "slot1.BAK" << BackupLink::None
                                                 << (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows);
    QTest::newRow("bak-in-the-middle") << "slot1.bak.sav" << BackupLink::None << false;
    // The backup's name leads to the save itself by another path: a change would leave no earlier copy.
    QTest::newRow("backup-a-symbolic-link-to-the-save") << "slot1.sav" << BackupLink::Symbolic << true;
    QTest::newRow("backup-a-hard-link-to-the-save") << "slot1.sav" << BackupLink::Hard << true;
}

// A change there would leave no earlier copy of the save: it is refused, and the folder is as it was.
void tst_SaveCommand::saveWhoseBackupWouldBeItselfIsRefused()
{
    QFETCH(QString, name);
    QFETCH(BackupLink, backupLink);
    QFETCH(bool, refused);
    writeFile(path(name), numberedSave());
    if (backupLink == BackupLink::Symbolic)
        SKIP_IF_CANNOT(systemfiles::whyNot(systemfiles::Special::SymbolicLinks));
    if (backupLink != BackupLink::None)
        QVERIFY(backupLink == BackupLink::Symbolic ? systemfiles::makeSymbolicLink(path(name), backup())
                                                   : systemfiles::makeHardLink(path(name), backup()));

    const Printed printed =
        runProgram(QStringLiteral(KRV2SGE_PROGRAM), {"--player", "2", "--gold", "5", path(name)}, QStringLiteral("C"));

    if (!refused) {
        QCOMPARE(printed.exitStatus, 0);
        QCOMPARE(readFile(path(name)), withAmounts(numberedSave(), 2, 5, 2002, 2003));
        QCOMPARE(entries().size(), 2);
        return;
    }
    QCOMPARE(printed.exitStatus, 1);
    QCOMPARE(printed.error, backupLink == BackupLink::None ? sameNameRefusal(path(name)) : linkRefusal(path(name)));
    QCOMPARE(printed.output, QStringList());
    QCOMPARE(readFile(path(name)), numberedSave());
    QCOMPARE(entries(), backupLink == BackupLink::None ? QStringList{name} : QStringList({u"slot1.bak"_s, name}));
}

void tst_SaveCommand::saveHeldByAnotherProgramIsToldAfterAWait_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");

    QTest::newRow("change") << QStringList{"--player", "2", "--gold", "5"} << 1;
    // Reading never waits for the hold.
    QTest::newRow("show") << QStringList{"--show"} << 0;
    QTest::newRow("player-alone") << QStringList{"--player", "2"} << 0;
}

void tst_SaveCommand::saveHeldByAnotherProgramIsToldAfterAWait()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    writeFile(savePath(), numberedSave());
    files::LocalFileSystem anotherProgram;
    const std::unique_ptr<files::FileLock> held = anotherProgram.openToLock(savePath());
    QVERIFY(held->tryToLock());

    const Printed printed =
        runProgram(QStringLiteral(KRV2SGE_PROGRAM), arguments + QStringList{savePath()}, QStringLiteral("C"));

    QCOMPARE(printed.exitStatus, exitStatus);
    if (exitStatus == 0) {
        QCOMPARE(printed.error, QString());
        QCOMPARE(printed.output.size(), arguments.contains(u"--show"_s) ? 9 : 2);
    } else {
        QCOMPARE(printed.error,
                 u"Cannot lock the save "_s + savePath() + u": "_s + savefile::heldByAnotherChangeMessage());
        QCOMPARE(printed.output, QStringList());
    }
    QCOMPARE(readFile(savePath()), numberedSave());
    QCOMPARE(entries(), QStringList{u"slot1.sav"_s});
}

// Each round one change is held inside its write while the other finds the save held and waits:
// the waiting one lands after it, and neither loses the other's amount.
void tst_SaveCommand::twoChangesAtOnceBothLand()
{
    SKIP_IF_CANNOT(whyChangesCannotBeKilled());
    writeFile(savePath(), numberedSave());
    QByteArray expected = numberedSave();
    for (quint32 round = 1; round <= 10; ++round) {
        const Resource first = round % 2 == 0 ? Resource::Gold : Resource::Wood;
        const Resource second = round % 2 == 0 ? Resource::Wood : Resource::Gold;
        std::unique_ptr<ChangeInAThread> waiting;

        changeHeldInsideItsWrite(::changeOfPlayer2(savePath(), first, 100 + round), [&] {
            // It stops before its second try, having found the save held once.
            waiting = std::make_unique<ChangeInAThread>(runOf(::changeOfPlayer2(savePath(), second, 200 + round)),
                                                        u"tryToLock"_s, 2);
            QVERIFY(waiting->waitUntilStopped());
            waiting->letGo();
        });

        if (QTest::currentTestFailed())
            return;
        QVERIFY(waiting);
        QCOMPARE(waiting->finish(), 0);
        savefixture::setAmount(expected, first, 2, 100 + round);
        savefixture::setAmount(expected, second, 2, 200 + round);
        QCOMPARE(readFile(savePath()), expected);
    }
    QCOMPARE(readFile(backup()), numberedSave());
    QCOMPARE(entries(), QStringList({u"slot1.bak"_s, u"slot1.sav"_s}));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
#ifdef Q_OS_WIN
    // The child of a kill test: a change of the save it is given, ended just before a call.
    const std::optional<int> endedChild = win32calls::runAsEndedChild([](const QStringList &arguments, int callNumber) {
        win32calls::CallWatch watch;
        watch.endProcessBefore(callNumber);
        files::LocalFileSystem fileSystem;
        return cli::run(::changeOfPlayer2(arguments.at(0)), fileSystem).exitStatus;
    });
    if (endedChild)
        return *endedChild;
#endif
    tst_SaveCommand test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_savecommand.moc"
