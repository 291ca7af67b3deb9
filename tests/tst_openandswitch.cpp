/*
 * Drives the editor's window the way a player does: opening saves, pressing scroll keys and
 * clicking scroll bar arrows to move between players 1 and 8. The fixture supplies the dialog's
 * answer, records message boxes and file system calls, and can make a chosen call fail. Most tests
 * take a snapshot with view(), act, and compare again. A further switch then brings out what the
 * snapshot cannot show: which file is open and whether typing counts as unsaved. The two saves in
 * the scratch folder hold different amounts, so the values on screen tell both the file and the
 * player they came from.
 */
#include "editorfixture.h"
#include "savefixture.h"

#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>


namespace {

// Expected word for word whenever a switch discards typing; a test that finds this text also knows
// the editor held unsaved edits.
const QString lost = QStringLiteral("Your changes have been lost!");
// Handed to failCall() as the reason and expected back unchanged in the error box, which proves
// that the reason reaches the player.
const QString driveNotReady = QStringLiteral("The drive is not ready.");
// Longer than the delay before an arrow held down starts repeating.
constexpr int pastTheRepeatDelay = 800;

} // namespace

// QtTest runs the private slots by name: a slot ending in _data fills the table for its namesake,
// which then runs once per row. init() and cleanup() surround every row, so no row sees files or
// edits left by another.
class tst_OpenAndSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openShowsPlayerOne();
    void statusNamesTheFileWithTheSystemsSeparators_data();
    void statusNamesTheFileWithTheSystemsSeparators();
    void openAsksTheDialogWithItsSettings();
    void cancelOrMissingFileChangesNothing_data();
    void cancelOrMissingFileChangesNothing();
    void reopeningDropsTypingWithoutWarning();
    void secondOpenKeepsThePlayer();

    void switchWithoutEditsShowsNoMessage();
    void switchAfterTypingWarnsOnceAndDropsTheTyping();
    void endsOfTheScrollBarDoNothing();
    void oneClickOnAnArrowMovesOnePlayer_data();
    void oneClickOnAnArrowMovesOnePlayer();

    void failingOpenLeavesTheWindowAsItWas_data();
    void failingOpenLeavesTheWindowAsItWas();
    void failingFirstOpenLeavesNoFileOpen();
    void failingSwitchLeavesTheWindowAsItWas_data();
    void failingSwitchLeavesTheWindowAsItWas();
    void failingClickOnAnArrowShowsOneBoxAndMovesNothing_data();
    void failingClickOnAnArrowShowsOneBoxAndMovesNothing();

private:
    // Builds a path and creates nothing. A name with a folder in it, such as krv2/slot1.sav, needs
    // that folder made first.
    [[nodiscard]] QString savePath(const QString &name = QStringLiteral("slot1.sav")) const
    {
        return m_dir->filePath(name);
    }
    void clickArrow(QStyle::SubControl arrow);
    /// Every box stays open a while, as a player takes time to read it.
    void keepBoxesOpenPastTheRepeatDelay();

    // Declared before the editor, so that at destruction the editor goes first and the folder,
    // with the files in it, is removed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_OpenAndSwitch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    savefixture::writeFile(savePath(), savefixture::numberedSave());
    // The base of 50000 sets these amounts apart from those in slot1.sav, so a test can tell which
    // of the two files was read.
    savefixture::writeFile(savePath(QStringLiteral("other.sav")), savefixture::numberedSave(50000));
    m_editor = std::make_unique<EditorFixture>();
}

void tst_OpenAndSwitch::cleanup()
{
    // Closes the window while its scratch folder still exists; the folder itself is replaced by
    // the next init().
    m_editor.reset();
}

void tst_OpenAndSwitch::openShowsPlayerOne()
{
    m_editor->open(savePath());

    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(1));
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("1"));
    // The wording matters: after an open the caption says "not been modified", after a switch to
    // another player "not modified".
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File not been modified"));
    QCOMPARE(m_editor->status(), openStatus(savePath()));
    for (const char *name : {"Text1", "Text2", "Text3"})
        QVERIFY2(m_editor->box(QLatin1String(name))->isEnabled(), name);
    QVERIFY(m_editor->scrollBar()->isEnabled());
    QVERIFY(m_editor->button(QStringLiteral("cmdSave"))->isEnabled());
    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
    // Opening must leave the bytes on disk as they were.
    QCOMPARE(savefixture::readFile(savePath()), savefixture::numberedSave());
}

void tst_OpenAndSwitch::statusNamesTheFileWithTheSystemsSeparators_data()
{
    QTest::addColumn<bool>("chosenAsTheSystemWritesIt");

    QTest::newRow("chosen-with-slashes") << false;
    QTest::newRow("chosen-as-the-system-writes-it") << true;
}

void tst_OpenAndSwitch::statusNamesTheFileWithTheSystemsSeparators()
{
    QFETCH(bool, chosenAsTheSystemWritesIt);
    const QString path = savePath(QStringLiteral("krv2/slot1.sav"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    savefixture::writeFile(path, savefixture::numberedSave());
    // Windows writes "C:\krv2\slot1.sav", and accepts both separators in what it is given.
    QString systemPath = path;
    // Elsewhere a backslash is an ordinary character in a name, so the path stays as it is and
    // both rows open the same string.
    if (onWindows())
        systemPath.replace(u'/', u'\\');

    m_editor->open(chosenAsTheSystemWritesIt ? systemPath : path);

    // The expected text uses the system's form in both rows, whichever form was chosen.
    QCOMPARE(m_editor->status(), QStringLiteral("File: ") + systemPath + QStringLiteral(" is open"));
}

void tst_OpenAndSwitch::openAsksTheDialogWithItsSettings()
{
    m_editor->open(savePath());
    // An empty path plays a cancelled dialog, which still records its request. As this request
    // follows an open from the scratch folder, it also shows that the dialog starts in the home
    // folder again and not where the last file was.
    m_editor->open(QString());

    QCOMPARE(m_editor->fileChooser.requests.size(), 2);
    for (const platform::OpenFileRequest &request : m_editor->fileChooser.requests) {
        QCOMPARE(request.title, QStringLiteral("Please find your Savegame."));
        QCOMPARE(request.folder, QDir::homePath());
        QCOMPARE(request.nameFilter, saveGamesNameFilter());
        QCOMPARE(request.owner, m_editor->window.get());
    }
}

void tst_OpenAndSwitch::cancelOrMissingFileChangesNothing_data()
{
    // True also means that a value was retyped, so these rows check that unsaved typing survives.
    QTest::addColumn<bool>("fileOpen");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("cancel-at-start") << false << "";
    QTest::newRow("missing-at-start") << false << "gone.sav";
    QTest::newRow("folder-at-start") << false << "folder.sav";
    QTest::newRow("cancel-with-typing") << true << "";
    QTest::newRow("missing-with-typing") << true << "gone.sav";
}

void tst_OpenAndSwitch::cancelOrMissingFileChangesNothing()
{
    QFETCH(bool, fileOpen);
    QFETCH(QString, chosen);
    // Made for every row, though one row chooses it: a folder whose name looks like a save.
    // mkdir() fails on an existing folder, so this relies on init() giving each row a new scratch
    // folder.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.sav")));
    if (fileOpen) {
        m_editor->open(savePath());
        m_editor->retype(QStringLiteral("Text1"), QStringLiteral("77"));
    }
    const QStringList before = m_editor->view();

    // An empty name goes through as it is, because savePath() would turn it into a path to the
    // scratch folder itself.
    m_editor->open(chosen.isEmpty() ? chosen : savePath(chosen));

    QCOMPARE(m_editor->view(), before);
    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
    if (fileOpen) {
        // The typing is still unsaved, and the open file is still the first one.
        m_editor->pressScrollKey(Qt::Key_Down);
        QCOMPARE(m_editor->messageBoxes.texts(), QStringList{lost});
        QCOMPARE(m_editor->values(), savefixture::numberedAmounts(2));
    }
}

void tst_OpenAndSwitch::reopeningDropsTypingWithoutWarning()
{
    m_editor->open(savePath());
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("77"));

    m_editor->open(savePath());

    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(1));
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File not been modified"));
    // The values alone cannot show whether the edits still count as unsaved; a switch that raises
    // no warning does.
    m_editor->pressScrollKey(Qt::Key_Down);
    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
}

void tst_OpenAndSwitch::secondOpenKeepsThePlayer()
{
    m_editor->open(savePath());
    // Four steps from player 1 lead to player 5, a number that a reset to the first player could
    // not produce.
    for (int i = 0; i < 4; ++i)
        m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("5"));

    m_editor->open(savePath(QStringLiteral("other.sav")));

    // Player 5 again, but with the amounts of other.sav: the number is kept while the values are
    // read anew. Number box and scroll bar have to agree with them.
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(5, 50000));
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("5"));
    QCOMPARE(m_editor->scrollBar()->value(), 5);
    QCOMPARE(m_editor->status(), openStatus(savePath(QStringLiteral("other.sav"))));
}

void tst_OpenAndSwitch::switchWithoutEditsShowsNoMessage()
{
    m_editor->open(savePath());

    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("2"));
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(2));
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File not modified"));
    QCOMPARE(m_editor->status(), openStatus(savePath()));

    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(3));
    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
}

void tst_OpenAndSwitch::switchAfterTypingWarnsOnceAndDropsTheTyping()
{
    m_editor->open(savePath());
    m_editor->retype(QStringLiteral("Text2"), QStringLiteral("123"));
    QStringList seenWhileWarning;
    // Runs while the box is open and captures the window at that moment, which is gone once the
    // switch has finished.
    m_editor->messageBoxes.whileOpen = [&] {
        seenWhileWarning = QStringList{m_editor->box(QStringLiteral("plyr"))->text()} + m_editor->values();
    };

    m_editor->pressScrollKey(Qt::Key_Down);

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{lost});
    QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::Warning);
    // Behind the warning the window still shows player 1 with the typed 123 between the untouched
    // 1001 and 1003, so the typing is dropped after the box and not before it.
    QCOMPARE(seenWhileWarning, QStringList({"1", "1001", "123", "1003"}));
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(2));
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File not modified"));

    m_editor->pressScrollKey(Qt::Key_Up);
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(1));
    // Still the one box from the first switch: dropped typing no longer counts as unsaved on the
    // way back.
    QCOMPARE(m_editor->messageBoxes.shown.size(), 1);
    QCOMPARE(savefixture::readFile(savePath()), savefixture::numberedSave());
}

void tst_OpenAndSwitch::endsOfTheScrollBarDoNothing()
{
    m_editor->open(savePath());
    // Drops the calls made by the open, so that anything logged afterwards comes from the key
    // press.
    m_editor->fileSystem.clearLog();

    m_editor->pressScrollKey(Qt::Key_Up);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("1"));
    // An empty log shows that the file was not read again, which the unchanged values could not
    // tell.
    QCOMPARE(m_editor->fileSystem.log(), QStringList());

    // Seven steps from player 1 reach player 8, the end of the bar; the press after the log is
    // cleared is the one under test.
    for (int i = 0; i < 7; ++i)
        m_editor->pressScrollKey(Qt::Key_Down);
    m_editor->fileSystem.clearLog();
    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("8"));
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(8));
    QCOMPARE(m_editor->fileSystem.log(), QStringList());
}

// Asks the bar's own style where the arrow lies, so the click does not depend on a fixed position.
// Pressing and releasing are separate steps because a box may open between them.
void tst_OpenAndSwitch::clickArrow(QStyle::SubControl arrow)
{
    QScrollBar *bar = m_editor->scrollBar();
    // Filled by hand because QScrollBar keeps its initStyleOption() protected. The style works out
    // the arrow's rectangle from these values, so they have to match the bar's present state.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect arrowRect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
    // An empty rectangle means that the style has no such arrow, and a press at its centre would
    // test something else.
    QVERIFY(!arrowRect.isEmpty());

    // A box that opens during the press takes the mouse release, as a modal box does.
    const int boxesBefore = int(m_editor->messageBoxes.shown.size());
    QTest::mousePress(bar, Qt::LeftButton, {}, arrowRect.center());
    if (m_editor->messageBoxes.shown.size() == boxesBefore)
        QTest::mouseRelease(bar, Qt::LeftButton, {}, arrowRect.center());
    // Runs the event loop long enough for a repeat timer that is still active to fire, so an
    // unwanted extra step happens before the caller compares.
    QTest::qWait(pastTheRepeatDelay);
}

void tst_OpenAndSwitch::keepBoxesOpenPastTheRepeatDelay()
{
    // qWait() keeps handling events, so an arrow that still counts as held down would repeat
    // behind the open box.
    m_editor->messageBoxes.whileOpen = [] { QTest::qWait(pastTheRepeatDelay); };
}

void tst_OpenAndSwitch::oneClickOnAnArrowMovesOnePlayer_data()
{
    QTest::addColumn<bool>("typed");

    QTest::newRow("no-warning") << false;
    QTest::newRow("warning-opens-during-the-click") << true;
}

void tst_OpenAndSwitch::oneClickOnAnArrowMovesOnePlayer()
{
    QFETCH(bool, typed);
    m_editor->open(savePath());
    // Starting at 2 leaves room on both sides: the clicks go to 3 and back to 2, so one step too
    // many would show as 4 or as 1 instead of being stopped by an end of the bar.
    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("2"));
    if (typed)
        m_editor->retype(QStringLiteral("Text1"), QStringLiteral("5"));
    keepBoxesOpenPastTheRepeatDelay();

    clickArrow(QStyle::SC_ScrollBarAddLine);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("3"));
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(3));

    if (typed)
        m_editor->retype(QStringLiteral("Text1"), QStringLiteral("5"));
    clickArrow(QStyle::SC_ScrollBarSubLine);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("2"));
    // One warning for each of the two clicks; a repeat during an open box could raise more.
    QCOMPARE(m_editor->messageBoxes.shown.size(), typed ? 2 : 0);
}

void tst_OpenAndSwitch::failingOpenLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<int>("failingCall");

    // isOrdinaryFile, openForReading, three reads, close.
    for (int call = 1; call <= 6; ++call)
        QTest::addRow("call-%d", call) << call;
}

void tst_OpenAndSwitch::failingOpenLeavesTheWindowAsItWas()
{
    QFETCH(int, failingCall);
    m_editor->open(savePath());
    m_editor->pressScrollKey(Qt::Key_Down);
    m_editor->retype(QStringLiteral("Text2"), QStringLiteral("555"));
    const QStringList before = m_editor->view();
    // Lets the size of the log be compared directly with the number of the failing call.
    m_editor->fileSystem.clearLog();
    m_editor->fileSystem.failCall(failingCall, driveNotReady);

    m_editor->open(savePath(QStringLiteral("other.sav")));

    // The log has to end with the failing call. In row call-4 it holds four entries, so nothing
    // was logged after the second read failed.
    QCOMPARE(m_editor->fileSystem.log().size(), failingCall);
    QCOMPARE(m_editor->view(), before);
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{driveNotReady});
    QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::Error);

    // The typing is still unsaved, and the file that stays open is the first one.
    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList({driveNotReady, lost}));
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(3));
}

void tst_OpenAndSwitch::failingFirstOpenLeavesNoFileOpen()
{
    const QStringList before = m_editor->view();
    // Call 4 is the second of the three reads, so the window has been partly filled and must be
    // put back to its state at the start.
    m_editor->fileSystem.failCall(4, driveNotReady); // after gold has been shown

    m_editor->open(savePath());

    QCOMPARE(m_editor->view(), before);
    QCOMPARE(m_editor->status(), QStringLiteral("None Open"));
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{driveNotReady});
}

void tst_OpenAndSwitch::failingSwitchLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<int>("failingCall");
    QTest::addColumn<bool>("typed");

    // openForReading, three reads, close.
    for (int call = 1; call <= 5; ++call) {
        QTest::addRow("call-%d", call) << call << false;
        QTest::addRow("call-%d-after-typing", call) << call << true;
    }
}

void tst_OpenAndSwitch::failingSwitchLeavesTheWindowAsItWas()
{
    QFETCH(int, failingCall);
    QFETCH(bool, typed);
    m_editor->open(savePath());
    m_editor->pressScrollKey(Qt::Key_Down);
    if (typed)
        m_editor->retype(QStringLiteral("Text3"), QStringLiteral("9"));
    const QStringList before = m_editor->view();
    m_editor->fileSystem.clearLog();
    m_editor->fileSystem.failCall(failingCall, driveNotReady);

    m_editor->pressScrollKey(Qt::Key_Down);

    QCOMPARE(m_editor->fileSystem.log().size(), failingCall);
    QCOMPARE(m_editor->view(), before);
    // Looks at the last box alone, because in the rows with typing the warning about lost changes
    // may come before the error.
    QCOMPARE(m_editor->messageBoxes.texts().last(), driveNotReady);

    // Once the fault is gone the same step works, warning again only when there was typing.
    m_editor->messageBoxes.shown.clear();
    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("3"));
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(3));
    // In the rows with typing the 9 survived the failed switch and is still unsaved, so the second
    // try has to warn.
    QCOMPARE(m_editor->messageBoxes.texts(), typed ? QStringList{lost} : QStringList());
}

void tst_OpenAndSwitch::failingClickOnAnArrowShowsOneBoxAndMovesNothing_data()
{
    QTest::addColumn<bool>("failurePersists");

    // The two rows catch a repeated step in different ways. With the file gone, a repeat would
    // fail again and show a second box; with a single failing call, it would succeed and quietly
    // move to player 2.
    QTest::newRow("save-file-gone") << true;
    QTest::newRow("one-failing-read") << false;
}

void tst_OpenAndSwitch::failingClickOnAnArrowShowsOneBoxAndMovesNothing()
{
    QFETCH(bool, failurePersists);
    m_editor->open(savePath());
    const QStringList before = m_editor->view();
    // failCall() counts from here and not from the earlier open, so 1 means the next call, the
    // first one of the switch.
    if (failurePersists)
        QVERIFY(QFile::remove(savePath()));
    else
        m_editor->fileSystem.failCall(1, driveNotReady);
    keepBoxesOpenPastTheRepeatDelay();

    clickArrow(QStyle::SC_ScrollBarAddLine);

    QCOMPARE(m_editor->messageBoxes.shown.size(), 1);
    QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::Error);
    QCOMPARE(m_editor->view(), before);

    if (failurePersists)
        savefixture::writeFile(savePath(), savefixture::numberedSave());
    // The failed click must have left the bar at 1, for this one to reach 2 and not 3.
    clickArrow(QStyle::SC_ScrollBarAddLine);
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("2"));
    QCOMPARE(m_editor->scrollBar()->value(), 2);
    QCOMPARE(m_editor->values(), savefixture::numberedAmounts(2));
    // The count is still that of the failed click, so the successful one showed no box.
    QCOMPARE(m_editor->messageBoxes.shown.size(), 1);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_OpenAndSwitch)
#include "tst_openandswitch.moc"
