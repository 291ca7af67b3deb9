#include "backup.h"
#include "changeinathread.h"
#include "changelock.h"
#include "editorfixture.h"
#include "localfilesystem.h"
#include "savecommand.h"
#include "savefixture.h"
#include "systemfiles.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;
using savefile::Resource;
using savefixture::amountIn;
using savefixture::BackupLink;
using savefixture::goldRange;
using savefixture::linkRefusal;
using savefixture::notANumber;
using savefixture::numberedSave;
using savefixture::oilRange;
using savefixture::readFile;
using savefixture::sameNameRefusal;
using savefixture::setAmount;
using savefixture::withAmounts;
using savefixture::woodRange;
using savefixture::writeFile;

namespace {

const QString tooLarge = QStringLiteral("The number is too large.");
const QString saved = QStringLiteral("Korvanth II - SGE - File modified, but saved.");
const QString inTheWay = QStringLiteral("A folder is in the way.");
// Expected when a write failed and putting the old bytes back failed as well, so that the file may
// hold a mix of old and new bytes.
const QString partWritten =
    QStringLiteral("The save could not be written and may be part-written; the backup beside it holds an earlier copy.");

// The file-system calls of a read of the player's amounts: openForReading, three reads, close.
constexpr int callsOfARead = 1 + 3 + 1;
// The file-system calls of a first Save: isSameFile for whether the backup's name leads to the
// save; isOrdinaryFileInSight and copy for the backup; openToLock and tryToLock; a read of the
// amounts on disk; openForWriting, size, three reads of the fields it replaces, three writes,
// close; then the refill, a read.
constexpr int firstCallOfTheWrites = 1 + 2 + 2 + callsOfARead + 2 + 3 + 1;
constexpr int firstCallOfTheRefill = firstCallOfTheWrites + 3 + 1;
constexpr int lastCallOfASave = firstCallOfTheRefill + callsOfARead - 1;

} // namespace

class tst_Save : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rangeChecks_data();
    void rangeChecks();
    void correctingGoldShowsTheNextRangeMessage();
    void emptyBoxIsNoNumberAndStopsTheChecks();
    void amountsFollowTheLocale_data();
    void amountsFollowTheLocale();
    void saveWithoutEditsStillWrites();
    void saveWithNoFileOpenDoesNothing();
    void accessKeyPressesSave();

    void backupName_data();
    void backupName();
    void firstSaveBacksUpAndLaterSavesDoNot();
    void deletedBackupIsMadeAgainFromTheFileAsItIs();
    void oldBackupIsLeftUntouched();
    void backupOfANameEndingInDotsOrBlanks_data();
    void backupOfANameEndingInDotsOrBlanks();
    void backupBesideAShortOrLongName_data();
    void backupBesideAShortOrLongName();
    void folderUnderTheBackupNameFailsEverySave();
    void linkUnderTheBackupNameIsNeverWrittenThrough_data();
    void linkUnderTheBackupNameIsNeverWrittenThrough();
    void fileUnseenUnderTheBackupNameIsLeftAndTheSaveGoesOn_data();
    void fileUnseenUnderTheBackupNameIsLeftAndTheSaveGoesOn();

    void failureInAnyCallIsShownAndTheNextSaveWorks_data();
    void failureInAnyCallIsShownAndTheNextSaveWorks();
    void failedWriteThatCannotBePutBackIsTold_data();
    void failedWriteThatCannotBePutBackIsTold();
    void failingDriveLeavesTheSaveAsItWasOrSaysSo_data();
    void failingDriveLeavesTheSaveAsItWasOrSaysSo();
    void failedWriteOfAShortFileLeavesItsLength_data();
    void failedWriteOfAShortFileLeavesItsLength();

    void saveWhoseBackupWouldBeItselfIsRefused_data();
    void saveWhoseBackupWouldBeItselfIsRefused();
    void saveHeldByAnotherProgramIsToldAfterAWait();
    void windowPaintsUnderAWaitCursorWhileTheSaveWaits();
    void saveOnADriveWithoutLocksGoesOnUnlocked_data();
    void saveOnADriveWithoutLocksGoesOnUnlocked();
    void killedAtAnySystemCallOfASaveLeavesEachAmountWhole();
    void saveBesideAChangeFromTheCommandLine_data();
    void saveBesideAChangeFromTheCommandLine();

private:
    [[nodiscard]] QString path(const QString &name) const { return m_dir->filePath(name); }
    [[nodiscard]] QString savePath() const { return path(QStringLiteral("slot1.sav")); }
    [[nodiscard]] QString backup() const { return path(QStringLiteral("slot1.bak")); }
    void openSave(const QString &name = QStringLiteral("slot1.sav"));
    void typeAmounts(const QString &gold, const QString &wood, const QString &oil);
    void pressSave();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_Save::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(savePath(), numberedSave());
    m_editor = std::make_unique<EditorFixture>();
}

void tst_Save::cleanup()
{
    m_editor.reset();
    // The default locale belongs to the whole process; without this, the one set by
    // amountsFollowTheLocale would decide how later tests' amounts are read.
    QLocale::setDefault(QLocale::c());
}

// Confirms by the caption that the window holds the file without edits, so that a later caption
// can be put down to the test's own steps.
void tst_Save::openSave(const QString &name)
{
    m_editor->open(path(name));
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File not been modified"));
}

// Fills the boxes of the player now shown: player 1 after opening, player 2 after one press of the
// Down key.
void tst_Save::typeAmounts(const QString &gold, const QString &wood, const QString &oil)
{
    m_editor->retype(QStringLiteral("Text1"), gold);
    m_editor->retype(QStringLiteral("Text2"), wood);
    m_editor->retype(QStringLiteral("Text3"), oil);
}

void tst_Save::pressSave()
{
    QTest::mouseClick(m_editor->button(QStringLiteral("cmdSave")), Qt::LeftButton);
}

// The rows show how an amount is checked and then rounded. The check comes first: -0.5 is refused,
// although it would round to 0. What passes is rounded with halves going to the even neighbour, so
// 0.5 and 12.5 are stored as 0 and 12, but 13.5 as 14.
void tst_Save::rangeChecks_data()
{
    QTest::addColumn<QString>("gold");
    QTest::addColumn<QString>("wood");
    QTest::addColumn<QString>("oil");
    QTest::addColumn<QString>("message"); // empty when the save goes through
    QTest::addColumn<QStringList>("stored");

    const QStringList limits{"301989887", "301989887", "587202559"};
    QTest::newRow("every-limit") << "301989887" << "301989887" << "587202559" << "" << limits;
    QTest::newRow("zeros") << "0" << "0" << "0" << "" << QStringList{"0", "0", "0"};
    QTest::newRow("fractions-inside") << "0.5" << "12.5" << "13.5" << "" << QStringList{"0", "12", "14"};
    QTest::newRow("blanks-around") << " 7 " << "8" << "9" << "" << QStringList{"7", "8", "9"};
    QTest::newRow("gold-limit-plus-one") << "301989888" << "1" << "1" << goldRange << QStringList();
    QTest::newRow("gold-half-above-limit") << "301989887.5" << "1" << "1" << goldRange << QStringList();
    QTest::newRow("wood-above-its-own-limit") << "1" << "301989888" << "1" << woodRange << QStringList();
    QTest::newRow("oil-limit-plus-one") << "1" << "1" << "587202560" << oilRange << QStringList();
    QTest::newRow("gold-minus-one") << "-1" << "1" << "1" << goldRange << QStringList();
    QTest::newRow("wood-minus-half") << "1" << "-0.5" << "1" << woodRange << QStringList();
    // With two amounts out of range a single message appears, as the checks run in the order gold,
    // wood, oil and stop at the first failure.
    QTest::newRow("gold-and-oil-out-shows-gold") << "400000000" << "1" << "600000000" << goldRange << QStringList();
    // Gold is refused before oil is read as a number, so the word in the oil box brings no message
    // of its own.
    QTest::newRow("gold-out-oil-no-number") << "400000000" << "1" << "many" << goldRange << QStringList();
    QTest::newRow("gold-no-number") << "lots" << "1" << "1" << notANumber << QStringList();
    QTest::newRow("oil-forty-digits") << "1" << "1" << QString(40, u'9') << tooLarge << QStringList();
}

void tst_Save::rangeChecks()
{
    QFETCH(QString, gold);
    QFETCH(QString, wood);
    QFETCH(QString, oil);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    openSave();
    typeAmounts(gold, wood, oil);
    // Taken after typing, to show that a refused Save leaves the typed amounts in place for
    // correction.
    const QStringList typedView = m_editor->view();

    pressSave();

    if (message.isEmpty()) {
        QVERIFY(m_editor->messageBoxes.shown.isEmpty());
        QCOMPARE(m_editor->values(), stored);
        QCOMPARE(m_editor->caption(), saved);
        QCOMPARE(readFile(savePath()),
                 withAmounts(numberedSave(), 1, stored[0].toUInt(), stored[1].toUInt(), stored[2].toUInt()));
    } else {
        QCOMPARE(m_editor->messageBoxes.texts(), QStringList{message});
        QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::Error);
        QCOMPARE(m_editor->view(), typedView);
        QCOMPARE(readFile(savePath()), numberedSave());
    }
    // The backup comes before the checks, so it is there either way, and holds the file as it was.
    QCOMPARE(readFile(backup()), numberedSave());
}

// Each Save stops at the first amount out of range, so the one for oil comes to light only once
// gold is corrected. Lowering gold from 301989888 to its limit 301989887 brings the message for
// oil; lowering oil to 587202559 lets the third Save through without a new message.
void tst_Save::correctingGoldShowsTheNextRangeMessage()
{
    openSave();
    typeAmounts(QStringLiteral("301989888"), QStringLiteral("5"), QStringLiteral("587202560"));

    pressSave();
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{goldRange});

    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("301989887"));
    pressSave();
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList({goldRange, oilRange}));

    m_editor->retype(QStringLiteral("Text3"), QStringLiteral("587202559"));
    pressSave();
    QCOMPARE(m_editor->messageBoxes.shown.size(), 2);
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, 301989887, 5, 587202559));
}

// An empty wood box counts as no number rather than as zero, and it stops the checks before oil,
// whose 587202560 would otherwise bring the range message.
void tst_Save::emptyBoxIsNoNumberAndStopsTheChecks()
{
    openSave();
    typeAmounts(QStringLiteral("5"), QString(), QStringLiteral("587202560"));
    // Shows that the backup found further down comes from this Save, even though its amounts are
    // refused.
    QVERIFY(!QFile::exists(backup()));

    pressSave();

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{notANumber});
    QCOMPARE(readFile(savePath()), numberedSave());
    QCOMPARE(readFile(backup()), numberedSave());
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified"));
}

// In German a comma is the decimal sign and a point groups thousands, so 1.000 is one thousand.
// 301.989.886,6 rounds up to 301989887, exactly the limit for gold, and still passes.
void tst_Save::amountsFollowTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint32>("stored");

    QTest::newRow("de-decimal-comma") << "de_DE" << "12,5" << quint32(12);
    QTest::newRow("de-grouping") << "de_DE" << "1.000" << quint32(1000);
    QTest::newRow("de-grouping-and-comma") << "de_DE" << "301.989.886,6" << quint32(301989887);
    QTest::newRow("en-grouping") << "en_US" << "1,000" << quint32(1000);
    QTest::newRow("en-point") << "en_US" << "12.5" << quint32(12);
}

void tst_Save::amountsFollowTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(quint32, stored);
    QLocale::setDefault(QLocale(locale));
    openSave();

    m_editor->retype(QStringLiteral("Text1"), typed);
    pressSave();

    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
    QCOMPARE(amountIn(readFile(savePath()), Resource::Gold, 1), stored);
    QCOMPARE(m_editor->values().first(), QString::number(stored));
}

void tst_Save::saveWithoutEditsStillWrites()
{
    openSave();
    m_editor->pressScrollKey(Qt::Key_Down);
    m_editor->fileSystem.clearLog();

    pressSave();

    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(m_editor->status(), openStatus(savePath()));
    QCOMPARE(m_editor->values(), QStringList({"2001", "2002", "2003"}));
    QCOMPARE(readFile(savePath()), numberedSave());
    QCOMPARE(m_editor->fileSystem.log().count(QStringLiteral("openForWriting")), 1);
    // The refill is no edit: switching now loses nothing.
    m_editor->pressScrollKey(Qt::Key_Down);
    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
}

// Tries the button and the access key with nothing open. An empty log means that not even a backup
// was looked for.
void tst_Save::saveWithNoFileOpenDoesNothing()
{
    const QStringList before = m_editor->view();

    pressSave();
    QTest::keyClick(m_editor->window.get(), Qt::Key_S, Qt::AltModifier);
    // A click by access key can arrive later through the event loop, and a test that expects
    // nothing has no change to wait for, hence the fixed pause.
    QTest::qWait(300);

    QCOMPARE(m_editor->view(), before);
    QCOMPARE(m_editor->fileSystem.log(), QStringList());
    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
}

void tst_Save::accessKeyPressesSave()
{
    openSave();
    m_editor->retype(QStringLiteral("Text2"), QStringLiteral("4242"));

    QTest::keyClick(m_editor->window.get(), Qt::Key_S, Qt::AltModifier);

    QTRY_COMPARE(m_editor->caption(), saved);
    QCOMPARE(amountIn(readFile(savePath()), Resource::Wood, 1), 4242U);
}

// The backup's name is the save's name with its last three characters replaced by bak, whatever
// they are: game.save loses ave and becomes game.sbak, and save1 becomes sabak. A name of three
// characters or fewer becomes bak alone, and the folder is never shortened, as /home/kim.saves/x
// shows.
void tst_Save::backupName_data()
{
    QTest::addColumn<QString>("saveFile");
    QTest::addColumn<QString>("backupFile");

    QTest::newRow("sav-extension") << "/home/kim/slot1.sav" << "/home/kim/slot1.bak";
    QTest::newRow("upper-case") << "/home/kim/SLOT1.SAV" << "/home/kim/SLOT1.bak";
    QTest::newRow("no-extension") << "/home/kim/save1" << "/home/kim/sabak";
    QTest::newRow("long-extension") << "/home/kim/game.save" << "/home/kim/game.sbak";
    QTest::newRow("two-letter-name") << "/home/kim/ab" << "/home/kim/bak";
    QTest::newRow("three-letter-name") << "/home/kim/abc" << "/home/kim/bak";
    QTest::newRow("dotted-folder") << "/home/kim.saves/x" << "/home/kim.saves/bak";
    // Windows opens slot2.sav under these names, and the backup is named after the file it opens;
    // elsewhere they are names of their own.
    QTest::newRow("trailing-dot") << "/home/kim/slot2.sav."
                                  << (onWindows() ? "/home/kim/slot2.bak" : "/home/kim/slot2.sbak");
    QTest::newRow("trailing-blanks") << "/home/kim/slot2.sav  "
                                     << (onWindows() ? "/home/kim/slot2.bak" : "/home/kim/slot2.sabak");
    QTest::newRow("trailing-dots-and-blanks") << "/home/kim/slot2.sav. . "
                                              << (onWindows() ? "/home/kim/slot2.bak" : "/home/kim/slot2.sav.bak");
    QTest::newRow("trailing-dot-in-a-windows-path") << "C:\\krv2\\slot2.sav."
                                                    << (onWindows() ? "C:\\krv2\\slot2.bak" : "C:\\krv2\\slot2.sbak");
    // Win32 takes a name behind \\?\ as it stands, trailing dots and all.
    QTest::newRow("trailing-dot-behind-the-extended-prefix") << "\\\\?\\C:\\krv2\\slot2.sav."
                                                             << "\\\\?\\C:\\krv2\\slot2.sbak";
    QTest::newRow("only-dots") << "/home/kim/..." << "/home/kim/bak";
}

void tst_Save::backupName()
{
    QFETCH(QString, saveFile);
    QFETCH(QString, backupFile);

    QCOMPARE(savefile::backupPath(saveFile), backupFile);
}

// The backup keeps the file as it was before the first Save. A copy at the second Save would hold
// 11 for gold and lose the 1001 of the start, so the log must contain no copy.
void tst_Save::firstSaveBacksUpAndLaterSavesDoNot()
{
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));
    pressSave();
    QCOMPARE(readFile(backup()), numberedSave());

    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("22"));
    m_editor->fileSystem.clearLog();
    pressSave();

    QCOMPARE(amountIn(readFile(savePath()), Resource::Gold, 1), 22U);
    QCOMPARE(readFile(backup()), numberedSave());
    QVERIFY(!m_editor->fileSystem.log().contains(QStringLiteral("copy")));
}

// Whether to back up is decided at each Save by what is on disk, not remembered by the window. The
// new backup therefore holds the 11 of the first Save, not the numbered amounts of the start.
void tst_Save::deletedBackupIsMadeAgainFromTheFileAsItIs()
{
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));
    pressSave();
    QVERIFY(QFile::remove(backup()));

    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("22"));
    pressSave();

    QCOMPARE(readFile(backup()), withAmounts(numberedSave(), 1, 11, 1002, 1003));
    QCOMPARE(amountIn(readFile(savePath()), Resource::Gold, 1), 22U);
}

// A file under the backup's name counts as the backup even if its contents are no save. Its
// modification time is compared too, since rewriting the same bytes would leave the contents
// equal.
void tst_Save::oldBackupIsLeftUntouched()
{
    writeFile(backup(), "a backup from long ago");
    QFile old(backup());
    QVERIFY(old.open(QIODevice::ReadWrite));
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(12, 0));
    QVERIFY(old.setFileTime(longAgo, QFileDevice::FileModificationTime));
    old.close();
    openSave();

    pressSave();

    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(backup()), QByteArray("a backup from long ago"));
    QCOMPARE(QFileInfo(backup()).lastModified(), longAgo);
}

void tst_Save::backupOfANameEndingInDotsOrBlanks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saveFile"); // the file the name opens
    QTest::addColumn<QString>("backupFile");

    // Windows drops the dots and blanks, and opens slot2.sav; elsewhere the name is the file's own.
    const auto row = [](const char *rowName, const QString &name, const char *backupElsewhere) {
        QTest::newRow(rowName) << name << (onWindows() ? QStringLiteral("slot2.sav") : name)
                               << QString::fromLatin1(onWindows() ? "slot2.bak" : backupElsewhere);
    };
    row("trailing-dots", QStringLiteral("slot2.sav.."), "slot2.sabak");
    row("trailing-blanks", QStringLiteral("slot2.sav  "), "slot2.sabak");
    // Here the last three characters are dot, blank and dot, so the whole of slot2.sav stays in
    // front of bak.
    row("trailing-dots-and-blanks", QStringLiteral("slot2.sav. ."), "slot2.savbak");
}

void tst_Save::backupOfANameEndingInDotsOrBlanks()
{
    QFETCH(QString, name);
    QFETCH(QString, saveFile);
    QFETCH(QString, backupFile);
    // Qt's own file calls do not drop the dots and blanks as Win32 does.
    writeFile(path(saveFile), numberedSave());
    openSave(name);
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));

    pressSave();

    QCOMPARE(m_editor->caption(), saved);
    QStringList files{QStringLiteral("slot1.sav"), saveFile, backupFile};
    files.sort();
    // Hidden and system files are listed as well, so that a stray file of either kind would be
    // found.
    QStringList listed = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    listed.sort();
    QCOMPARE(listed, files);
    QCOMPARE(readFile(path(backupFile)), numberedSave());
    QCOMPARE(readFile(path(saveFile)), withAmounts(numberedSave(), 1, 11, 1002, 1003));
}

void tst_Save::backupBesideAShortOrLongName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("backupName");

    QTest::newRow("no-extension") << "save1" << "sabak";
    QTest::newRow("two-letters") << "ab" << "bak";
    // 255 bytes, or UTF-16 units on Windows: the longest a name may be on both systems.
    QTest::newRow("longest-name") << QString(251, u'k') + QStringLiteral(".sav") << QString(251, u'k') + QStringLiteral(".bak");
}

// A name of 255 characters leaves no room for a longer one; its backup fits because three
// characters replace three.
void tst_Save::backupBesideAShortOrLongName()
{
    QFETCH(QString, name);
    QFETCH(QString, backupName);
    writeFile(path(name), numberedSave());
    openSave(name);

    pressSave();

    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(path(backupName)), numberedSave());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 3); // slot1.sav, the file, its backup
}

// A folder cannot serve as a backup, so the Save is refused with the file unchanged, and refused
// again at the next try. The refusal is not remembered: once the folder is gone, the same window
// saves and makes its backup.
void tst_Save::folderUnderTheBackupNameFailsEverySave()
{
    QVERIFY(QDir().mkdir(backup()));
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));

    pressSave();
    pressSave();

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList({inTheWay, inTheWay}));
    QCOMPARE(readFile(savePath()), numberedSave());
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified"));
    QVERIFY(QFileInfo(backup()).isDir());

    QVERIFY(QDir().rmdir(backup()));
    pressSave();
    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(backup()), numberedSave());
}

void tst_Save::linkUnderTheBackupNameIsNeverWrittenThrough_data()
{
    QTest::addColumn<bool>("linkedFileExists");

    QTest::newRow("dangling-link") << false;
    QTest::newRow("link-to-a-file") << true;
}

// A link under the backup's name must not lead to a write into the file it points at. With the
// target missing there is no backup yet, but the link already bears the name, so the Save stops
// with a message and the file keeps its bytes.
void tst_Save::linkUnderTheBackupNameIsNeverWrittenThrough()
{
    QFETCH(bool, linkedFileExists);
    const QString linked = path(QStringLiteral("elsewhere.dat"));
    if (linkedFileExists)
        writeFile(linked, "not a backup");
    SKIP_IF_CANNOT(systemfiles::whyNot(systemfiles::Special::SymbolicLinks));
    QVERIFY(systemfiles::makeSymbolicLink(linked, backup()));
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));

    pressSave();

    QCOMPARE(QFileInfo(backup()).symLinkTarget(), linked);
    if (linkedFileExists) {
        // A link to an ordinary file counts as a backup and is left alone.
        QCOMPARE(readFile(linked), QByteArray("not a backup"));
        QCOMPARE(m_editor->caption(), saved);
    } else {
        // Writing through the link would have created its target.
        QVERIFY(!QFile::exists(linked));
        QCOMPARE(m_editor->messageBoxes.texts(), QStringList{"Another file of that name is in the way."});
        QCOMPARE(readFile(savePath()), numberedSave());
    }
}

void tst_Save::fileUnseenUnderTheBackupNameIsLeftAndTheSaveGoesOn_data()
{
    QTest::addColumn<QString>("kind");

    // Files the existence query does not count, but which bear the name all the same.
    QTest::newRow("hidden-file") << "hidden";
    QTest::newRow("system-file") << "system";
    // Shows that the copy itself does not overwrite a file which the query before it could not
    // have seen.
    QTest::newRow("file-made-between-the-query-and-the-copy") << "made-meanwhile";
}

void tst_Save::fileUnseenUnderTheBackupNameIsLeftAndTheSaveGoesOn()
{
    QFETCH(QString, kind);
    if (kind != u"made-meanwhile")
        SKIP_IF_CANNOT(systemfiles::whyNot(systemfiles::Special::FileAttributes));
    const QByteArray old("an older backup");
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));
    if (kind == u"made-meanwhile") {
        // The Save's calls: isSameFile, isOrdinaryFileInSight, then copy.
        m_editor->fileSystem.beforeCall(3, [&] { writeFile(backup(), old); });
    } else {
        writeFile(backup(), old);
        QVERIFY(kind == u"hidden" ? systemfiles::makeHidden(backup()) : systemfiles::makeSystemFile(backup()));
    }

    pressSave();

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList());
    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, 11, 1002, 1003));
    QCOMPARE(readFile(backup()), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("slot1.bak"), QStringLiteral("slot1.sav")}));
    QCOMPARE(systemfiles::isInSight(backup()), kind != u"hidden");
}

void tst_Save::failureInAnyCallIsShownAndTheNextSaveWorks_data()
{
    QTest::addColumn<int>("failingCall");

    for (int call = 1; call <= lastCallOfASave; ++call)
        QTest::addRow("call-%d", call) << call;
}

void tst_Save::failureInAnyCallIsShownAndTheNextSaveWorks()
{
    QFETCH(int, failingCall);
    const QString description = QStringLiteral("The disk is full.");
    openSave();
    m_editor->pressScrollKey(Qt::Key_Down);
    typeAmounts(QStringLiteral("301989887"), QStringLiteral("0"), QStringLiteral("587202559"));
    m_editor->fileSystem.clearLog();
    m_editor->fileSystem.failCall(failingCall, description);

    pressSave();

    // After the failing call the Save only puts back what it had written.
    for (const QString &call : m_editor->fileSystem.log().sliced(failingCall))
        QVERIFY2(call == u"openForWriting" || call.startsWith(u"writeAt ") || call == u"close",
                 qPrintable(call));
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{description});
    // Until the write is complete the save holds every byte as it was; once the refill has begun
    // it holds the new amounts.
    const QByteArray stored = withAmounts(numberedSave(), 2, 301989887, 0, 587202559);
    QCOMPARE(readFile(savePath()), failingCall < firstCallOfTheRefill ? numberedSave() : stored);
    QVERIFY(!QFile::exists(backup()) || readFile(backup()) == numberedSave());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Hidden | QDir::Files).size(), QFile::exists(backup()) ? 2 : 1);
    QVERIFY(m_editor->caption() != saved);

    pressSave();

    QCOMPARE(m_editor->messageBoxes.shown.size(), 1);
    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(savePath()), stored);
    QCOMPARE(readFile(backup()), numberedSave());
}

void tst_Save::failedWriteThatCannotBePutBackIsTold_data()
{
    QTest::addColumn<int>("failingCall"); // it, and every call after it, fails
    QTest::addColumn<QString>("message");

    // Before the first field is written there is nothing to put back, and the save is as it was.
    QTest::newRow("write-1") << firstCallOfTheWrites << "The disk is full.";
    for (int write = 2; write <= 3; ++write)
        QTest::addRow("write-%d", write) << firstCallOfTheWrites + write - 1 << partWritten;
    QTest::newRow("close") << firstCallOfTheRefill - 1 << partWritten;
}

void tst_Save::failedWriteThatCannotBePutBackIsTold()
{
    QFETCH(int, failingCall);
    QFETCH(QString, message);
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));
    m_editor->fileSystem.clearLog();
    m_editor->fileSystem.failCallsFrom(failingCall, QStringLiteral("The disk is full."));

    pressSave();

    QCOMPARE(m_editor->fileSystem.log().at(failingCall - 1).section(u' ', 0, 0),
             failingCall < firstCallOfTheRefill - 1 ? QStringLiteral("writeAt") : QStringLiteral("close"));
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{message});
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified"));
    QCOMPARE(readFile(backup()), numberedSave());

    m_editor->fileSystem.stopFailing();
    pressSave();

    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, 11, 1002, 1003));
    QCOMPARE(readFile(backup()), numberedSave());
}

void tst_Save::failingDriveLeavesTheSaveAsItWasOrSaysSo_data()
{
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<bool>("failingOn"); // every later write fails too, those putting bytes back
    QTest::addColumn<QString>("message");

    // What a failing drive answers, EIO, told as what failed.
    const QString inputOutputError =
        QStringLiteral("The drive failed to read or write the data (an input/output error).");
    for (int write = 1; write <= 3; ++write) {
        QTest::addRow("write-%d", write) << write << false << inputOutputError;
        QTest::addRow("write-%d-and-every-later-one", write)
            << write << true << (write == 1 ? inputOutputError : partWritten);
    }
}

// The system's own writes fail, in a child process, as a failing drive fails them.
void tst_Save::failingDriveLeavesTheSaveAsItWasOrSaysSo()
{
    QFETCH(int, failingWrite);
    QFETCH(bool, failingOn);
    QFETCH(QString, message);
    SKIP_IF_CANNOT(systemfiles::whyNot(systemfiles::Special::FailingWrites));
    openSave();
    // Amounts of which every byte differs from the one it replaces.
    typeAmounts(QStringLiteral("301989887"), QStringLiteral("301989887"), QStringLiteral("587202559"));

    const QString shown = systemfiles::withFailingWrites(failingWrite, failingOn, [&] {
        pressSave();
        return m_editor->messageBoxes.texts().join(u'\n');
    });

    QCOMPARE(shown, message);
    if (message != partWritten)
        QCOMPARE(readFile(savePath()), numberedSave());
    QCOMPARE(readFile(backup()), numberedSave());

    // The failed Save ran in the child: to this window a part-written save is another program's
    // change, which its next Save tells of, keeping the typed amounts, before one more writes them.
    if (message == partWritten) {
        pressSave();
        QCOMPARE(m_editor->messageBoxes.shown.size(), 1);
        QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::Warning);
        QCOMPARE(m_editor->values(), QStringList({"301989887", "301989887", "587202559"}));
    }
    pressSave();

    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, 301989887, 301989887, 587202559));
    QCOMPARE(readFile(backup()), numberedSave());
}

void tst_Save::failedWriteOfAShortFileLeavesItsLength_data()
{
    QTest::addColumn<int>("failingCall");

    // Player 1's gold and oil lie past the end of a 500-byte file, its wood inside it.
    for (int write = 1; write <= 3; ++write)
        QTest::addRow("write-%d", write) << firstCallOfTheWrites + write - 1;
    QTest::newRow("close") << firstCallOfTheRefill - 1;
}

// The window lengthens a short file to hold the twelve bytes; a write that fails part-way puts
// back the length with the bytes, so that the save is exactly as it was.
void tst_Save::failedWriteOfAShortFileLeavesItsLength()
{
    QFETCH(int, failingCall);
    const QByteArray before = numberedSave().first(500);
    writeFile(savePath(), before);
    openSave();
    typeAmounts(QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"));
    m_editor->fileSystem.clearLog();
    m_editor->fileSystem.failCall(failingCall, QStringLiteral("The disk is full."));

    pressSave();

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{QStringLiteral("The disk is full.")});
    QCOMPARE(readFile(savePath()), before);
    QCOMPARE(readFile(backup()), before);

    pressSave();

    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(savePath()), withAmounts(before, 1, 11, 12, 13));
}

void tst_Save::saveWhoseBackupWouldBeItselfIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<BackupLink>("backupLink");
    QTest::addColumn<bool>("refused");

    QTest::newRow("bak-extension") << "slot1.bak" << BackupLink::None << true;
    QTest::newRow("ending-in-bak-with-no-extension") << "sabak" << BackupLink::None << true;
    QTest::newRow("bak-of-three-letters") << "bak" << BackupLink::None << true;
    // Windows takes the names without regard to case, so that slot1.BAK's backup slot1.bak is
    // the file itself; elsewhere it is a file of its own.
    QTest::newRow("bak-extension-in-capitals") << "slot1.BAK" << BackupLink::None << onWindows();
    QTest::newRow("bak-in-the-middle") << "slot1.bak.sav" << BackupLink::None << false;
    // The backup's name leads to the save itself by another path.
    QTest::newRow("backup-a-symbolic-link-to-the-save") << "slot1.sav" << BackupLink::Symbolic << true;
    QTest::newRow("backup-a-hard-link-to-the-save") << "slot1.sav" << BackupLink::Hard << true;
}

// Changing the only copy of a save with no earlier copy beside it would leave no way back.
void tst_Save::saveWhoseBackupWouldBeItselfIsRefused()
{
    QFETCH(QString, name);
    QFETCH(BackupLink, backupLink);
    QFETCH(bool, refused);
    QVERIFY(QFile::remove(savePath()));
    writeFile(path(name), numberedSave());
    if (backupLink == BackupLink::Symbolic)
        SKIP_IF_CANNOT(systemfiles::whyNot(systemfiles::Special::SymbolicLinks));
    if (backupLink != BackupLink::None)
        QVERIFY(backupLink == BackupLink::Symbolic ? systemfiles::makeSymbolicLink(path(name), backup())
                                                   : systemfiles::makeHardLink(path(name), backup()));
    openSave(name);
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));

    pressSave();

    const QStringList entries = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (!refused) {
        QCOMPARE(m_editor->caption(), saved);
        QCOMPARE(entries.size(), 2);
        return;
    }
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{backupLink == BackupLink::None ? sameNameRefusal(name)
                                                                                       : linkRefusal(name)});
    QCOMPARE(m_editor->messageBoxes.shown.constFirst().style, platform::MessageBoxStyle::Error);
    QCOMPARE(readFile(path(name)), numberedSave());
    QCOMPARE(entries,
             backupLink == BackupLink::None ? QStringList{name} : QStringList({QStringLiteral("slot1.bak"), name}));
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified"));
}

void tst_Save::saveHeldByAnotherProgramIsToldAfterAWait()
{
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));
    files::LocalFileSystem anotherProgram;
    const std::unique_ptr<files::FileLock> held = anotherProgram.openToLock(savePath());
    QVERIFY(held->tryToLock());
    m_editor->fileSystem.clearLog();

    pressSave();

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{savefile::heldByAnotherChangeMessage()});
    // The save is opened once for the wait, and the lock tried again through it.
    QCOMPARE(m_editor->fileSystem.log().count(u"openToLock"_s), 1);
    QVERIFY(m_editor->fileSystem.log().count(u"tryToLock"_s) > 1);
    QCOMPARE(readFile(savePath()), numberedSave());
    // The backup comes first in the window, whatever stops the Save after it.
    QCOMPARE(readFile(backup()), numberedSave());
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified"));
}

// The window goes on painting while it waits for another change to end, under a wait cursor that
// goes once the Save is over.
void tst_Save::windowPaintsUnderAWaitCursorWhileTheSaveWaits()
{
    openSave();
    files::LocalFileSystem anotherProgram;
    const std::unique_ptr<files::FileLock> held = anotherProgram.openToLock(savePath());
    QVERIFY(held->tryToLock());
    struct PaintCount : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
        int paints = 0;
    } paintCount;
    m_editor->window->installEventFilter(&paintCount);
    std::optional<Qt::CursorShape> cursorWhileWaiting;
    int paintsWhileWaiting = 0;
    QTimer::singleShot(300, m_editor->window.get(), [&] {
        cursorWhileWaiting = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                               : Qt::ArrowCursor;
        const int paintsAsked = paintCount.paints;
        m_editor->window->update();
        QTimer::singleShot(500, m_editor->window.get(),
                           [&, paintsAsked] { paintsWhileWaiting = paintCount.paints - paintsAsked; });
    });

    pressSave();

    QCOMPARE(cursorWhileWaiting, std::optional(Qt::WaitCursor));
    QVERIFY(paintsWhileWaiting > 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{savefile::heldByAnotherChangeMessage()});
    QCOMPARE(readFile(savePath()), numberedSave());
}

void tst_Save::saveOnADriveWithoutLocksGoesOnUnlocked_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message"); // empty where the Save goes on

    for (const systemfiles::LockError &error : systemfiles::noLocksErrors())
        QTest::newRow(error.name) << error.code << QString();
    // Any other error of the lock is the drive's, and stops the Save.
    const QList<systemfiles::SystemError> errors = systemfiles::systemErrors();
    const auto notReady = std::find_if(errors.cbegin(), errors.cend(), [](const systemfiles::SystemError &error) {
        return error.kind == files::FileSystemError::DriveNotReady;
    });
    QTest::addRow("%s-stops-the-save", notReady->name) << notReady->code
                                                        << files::describe(files::FileSystemError::DriveNotReady);
}

// A drive that keeps no locks, as some network ones, still takes the Save, unlocked, as before
// there was a lock.
void tst_Save::saveOnADriveWithoutLocksGoesOnUnlocked()
{
    QFETCH(int, error);
    QFETCH(QString, message);
    openSave();
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("11"));

    const QString shown = systemfiles::withFailingLocks(error, [&] {
        pressSave();
        return QStringList(m_editor->messageBoxes.texts() << m_editor->caption()).join(u'\n');
    });

    QCOMPARE(shown, message.isEmpty() ? saved : message + u"\nKorvanth II - SGE - File modified"_s);
    QCOMPARE(readFile(savePath()), message.isEmpty() ? withAmounts(numberedSave(), 1, 11, 1002, 1003) : numberedSave());
    QCOMPARE(readFile(backup()), numberedSave());
}

// A Save killed just before any of its system calls, as by a kill or a power cut there, leaves
// each amount the old one or the new one, whole, and the backup whole or not yet made; the next
// Save then goes right.
void tst_Save::killedAtAnySystemCallOfASaveLeavesEachAmountWhole()
{
    SKIP_IF_CANNOT(systemfiles::whyNot(systemfiles::Special::SystemCallTracing));
    const QByteArray stored = withAmounts(numberedSave(), 2, 301989887, 0, 587202559);
    // The save opened at player 2 and the amounts typed, as a player starts again after a kill.
    const auto openAndType = [&] {
        openSave();
        if (m_editor->box(QStringLiteral("plyr"))->text() != u"2")
            m_editor->pressScrollKey(Qt::Key_Down);
        typeAmounts(QStringLiteral("301989887"), QStringLiteral("0"), QStringLiteral("587202559"));
    };
    for (int killedBefore = 1;; ++killedBefore) {
        writeFile(savePath(), numberedSave());
        QFile::remove(backup());
        openAndType();
        int calls = 0;
        const bool ended = systemfiles::runTraced([&] { pressSave(); },
                                                  [&](const systemfiles::SystemCall &) { return ++calls == killedBefore; });
        const QByteArray after = readFile(savePath());
        if (ended) {
            QCOMPARE(after, stored);
            break;
        }
        const QString where = QStringLiteral("killed before call %1").arg(killedBefore);
        const savefixture::LeftAfterAStop left = savefixture::leftAfterAStop(savePath(), numberedSave(), stored, 2);
        QVERIFY2(left.wrong.isEmpty(), qPrintable(where + u": "_s + left.wrong));

        openAndType();
        pressSave();

        QVERIFY2(m_editor->caption() == saved, qPrintable(where));
        QVERIFY2(readFile(savePath()) == stored, qPrintable(where));
        QVERIFY2(readFile(backup()) == numberedSave(), qPrintable(where));
    }

    // Killed between the writes of two amounts, the save holds those written before, gold first.
    for (int write = 2; write <= 3; ++write) {
        writeFile(savePath(), numberedSave());
        openAndType();
        int writes = 0;
        QVERIFY(!systemfiles::runTraced([&] { pressSave(); }, [&](const systemfiles::SystemCall &call) {
            return call.writesAtAnOffset && ++writes == write;
        }));
        QByteArray expected = numberedSave();
        setAmount(expected, Resource::Gold, 2, 301989887);
        if (write == 3)
            setAmount(expected, Resource::Wood, 2, 0);
        QCOMPARE(readFile(savePath()), expected);
    }
}

void tst_Save::saveBesideAChangeFromTheCommandLine_data()
{
    QTest::addColumn<bool>("saveFirst"); // else the command line's change holds the save first
    QTest::addColumn<QStringList>("typed"); // gold, wood and oil; empty where not typed
    QTest::addColumn<QStringList>("shown"); // the boxes at the end, and the amounts then stored

    QTest::newRow("change-waits-for-the-save") << true << QStringList{"11", "", ""} << QStringList{"11", "777", "1003"};
    QTest::newRow("save-waits-for-the-change") << false << QStringList{"11", "", ""} << QStringList{"11", "777", "1003"};
    QTest::newRow("save-with-no-edit-waits-for-the-change")
        << false << QStringList{"", "", ""} << QStringList{"1001", "777", "1003"};
    QTest::newRow("save-of-the-typed-wood-waits-for-the-change")
        << false << QStringList{"", "5", ""} << QStringList{"1001", "5", "1003"};
}

// One is held inside its write while the other finds the save held: the other waits, then lands
// whole after it. A Save that finds the change landed while it waited writes nothing over it: the
// wood shows the change unless the player typed one, and a second Save writes the boxes.
void tst_Save::saveBesideAChangeFromTheCommandLine()
{
    QFETCH(bool, saveFirst);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    openSave();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (!typed[i].isEmpty())
            m_editor->retype(QStringLiteral("Text%1").arg(i + 1), typed[i]);
    }
    const QString captionBefore = m_editor->caption();
    cli::SaveCommand woodFromTheCommandLine;
    woodFromTheCommandLine.kind = cli::SaveCommand::Kind::Change;
    woodFromTheCommandLine.saveFile = woodFromTheCommandLine.saveFileName = savePath();
    woodFromTheCommandLine.player = QStringLiteral("1");
    woodFromTheCommandLine.amounts[1] = QStringLiteral("777");
    const ChangeInAThread::Change change = [&](files::FileSystem &fileSystem) {
        return cli::run(woodFromTheCommandLine, fileSystem).exitStatus;
    };
    std::unique_ptr<ChangeInAThread> other;
    if (saveFirst) {
        m_editor->fileSystem.beforeCall(QStringLiteral("writeAt"), 1, [&] {
            other = std::make_unique<ChangeInAThread>(change, QStringLiteral("tryToLock"), 2);
            QVERIFY(other->waitUntilStopped());
            other->letGo();
        });
    } else {
        other = std::make_unique<ChangeInAThread>(change, QStringLiteral("writeAt"), 1);
        QVERIFY(other->waitUntilStopped());
        m_editor->fileSystem.beforeCall(QStringLiteral("tryToLock"), 2, [&] { other->letGo(); });
    }

    pressSave();

    QVERIFY(other);
    QCOMPARE(other->finish(), 0);
    if (!saveFirst) {
        QCOMPARE(m_editor->messageBoxes.shown.size(), 1);
        QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::Warning);
        QCOMPARE(m_editor->values(), shown);
        // Boxes that show the change were refilled, which is no edit.
        QCOMPARE(m_editor->caption(), captionBefore);
        QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, 1001, 777, 1003));
        pressSave();
    }
    QCOMPARE(m_editor->messageBoxes.shown.size(), saveFirst ? 0 : 1);
    QCOMPARE(m_editor->caption(), saved);
    // A change that lands after the Save reaches the boxes once the window hears of it.
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->values(), shown, 20000);
    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, shown[0].toUInt(), shown[1].toUInt(), shown[2].toUInt()));
    QCOMPARE(readFile(backup()), numberedSave());
}

QTEST_MAIN(tst_Save)
#include "tst_save.moc"
