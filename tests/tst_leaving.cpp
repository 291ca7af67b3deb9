/*
 * Tests the ways of leaving the editor: the about box beside them, the exit button, and closing
 * the window with or without unsaved edits. The fixture answers message boxes from a script, logs
 * file calls and counts program ends, so most outcomes are read from those records after the step
 * under test. A test moves the window into a named state with reach(), which also empties the
 * record of boxes, and then acts. Where the exit status matters the step is queued first and the
 * real event loop is run, with a second timer that ends a hanging loop with status 99.
 */
#include "editorfixture.h"
#include "qtplatform.h"
#include "savefixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using savefixture::readFile;

namespace {

// The comparison is exact, including the CR LF line ends and the tabs, so a single changed
// character in the program or here fails the about tests.
const QString aboutText = QStringLiteral(
    "Korvanth II - SGE\r\n"
    "a fine release coded from Brissane by Quorvel\r\n"
    "\r\n"
    "[ This is my 3rd Editor ]\r\n"
    "\r\n"
    "Email :\r\n"
    "\tquorvel@example.org\r\n"
    "\tsge-support@example.net\r\n"
    "\r\n"
    "Website :\r\n"
    "\thttps://www.example.org/krv2sge\r\n"
    "\thttps://mirror.example.net/krv2sge\r\n"
    "\r\n"
    "gr33tz to:\r\n"
    "Zentho, Marl Iveson, Quibbet, Ondra Vey\r\n"
    "Tessik, Bram Oddeley, Yuuvo, Kestrel Nine.");

// Compared as a one-element list in the tests below, which proves both the wording and that the
// question came once per close.
const QString closeConfirmation = QStringLiteral(
    "This file has been modified! You will abort all modifications if you do not save them!\r\n"
    "Do you still wish to proceed with this exit?");

} // namespace

// Qt Test runs init() and cleanup() around each data row, so no row sees the window, save file or
// recorded boxes of another.
class tst_Leaving : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aboutShowsTheCreditsAndChangesNothing_data();
    void aboutShowsTheCreditsAndChangesNothing();
    void aboutTextHasItsForm();
    void aboutAccessKey();

    void exitEndsAtOnceWithoutAsking_data();
    void exitEndsAtOnceWithoutAsking();
    void exitLeavesTheEventLoopWithStatusZero();

    void closingWithoutUnsavedEditsAsksNothing_data();
    void closingWithoutUnsavedEditsAsksNothing();
    void closingWithEditsAnsweredNoKeepsTheWindow();
    void closingWithEditsAnsweredYesEndsTheProgram();

private:
    void reach(const QString &state);
    // Returns the status of the event loop: 0 when closing ended it, 99 when the time limit did.
    [[nodiscard]] int closeInsideTheEventLoop();

    // Owns the folder on disk, which is deleted with this object: when the next init() replaces it
    // or the test object is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorFixture> m_editor;
    QString m_save;
};

void tst_Leaving::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_save = m_dir->filePath(QStringLiteral("slot1.sav"));
    // The save must be on disk before a test opens it; readFile() later compares its bytes with
    // what they were.
    savefixture::writeFile(m_save, savefixture::numberedSave());
    m_editor = std::make_unique<EditorFixture>();
}

void tst_Leaving::cleanup()
{
    // The window goes here, and with it any timer still bound to it, before the next row starts.
    m_editor.reset();
}

// Brings the window into one of its states the way a player would.
void tst_Leaving::reach(const QString &state)
{
    // This state must return before open(), as everything below works on an open file.
    if (state == u"no-file-open")
        return;
    // A state without a branch of its own, such as file-open, stops after this step, so a new
    // state name needs a branch below.
    m_editor->open(m_save);
    if (state == u"after-save") {
        m_editor->retype(QStringLiteral("Text1"), QStringLiteral("12"));
        QTest::mouseClick(m_editor->button(QStringLiteral("cmdSave")), Qt::LeftButton);
        // Makes sure the save was carried out. A failed comparison leaves only reach(); the
        // calling test is marked as failed but runs on.
        QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified, but saved."));
    } else if (state == u"after-switch") {
        m_editor->retype(QStringLiteral("Text1"), QStringLiteral("12"));
        m_editor->pressScrollKey(Qt::Key_Down);
    } else if (state == u"unsaved-edits") {
        m_editor->retype(QStringLiteral("Text1"), QStringLiteral("12"));
    }
    // Drops boxes shown on the way, such as the warning when after-switch discards its typing, so
    // the tests count only their own.
    m_editor->messageBoxes.shown.clear();
}

// Closing the only window ends the event loop, tool window though it is; the exit status is
// that of the event loop.
int tst_Leaving::closeInsideTheEventLoop()
{
    // A zero timer fires once exec() is running, so the close happens inside the loop it is meant
    // to end.
    QTimer::singleShot(0, m_editor->window.get(), [this] { m_editor->window->close(); });
    QTimer::singleShot(5000, m_editor->window.get(), [] { QCoreApplication::exit(99); }); // never when it works
    return QCoreApplication::exec();
}

void tst_Leaving::aboutShowsTheCreditsAndChangesNothing_data()
{
    QTest::addColumn<QString>("state");

    QTest::newRow("no-file-open") << "no-file-open";
    QTest::newRow("file-open") << "file-open";
    QTest::newRow("unsaved-edits") << "unsaved-edits";
}

void tst_Leaving::aboutShowsTheCreditsAndChangesNothing()
{
    QFETCH(QString, state);
    reach(state);
    const QStringList before = m_editor->view();

    QTest::mouseClick(m_editor->button(QStringLiteral("cmdAbout")), Qt::LeftButton);

    // A list of one text also proves that the box appeared exactly once.
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{aboutText});
    QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::Plain);
    QCOMPARE(m_editor->view(), before);
    // Unsaved edits are still unsaved: leaving still asks.
    m_editor->messageBoxes.yesNoAnswers = {platform::No};
    // close() returns true when the window accepts it. With unsaved edits the question is answered
    // No, so false is expected; the other two states close and give true.
    QCOMPARE(m_editor->window->close(), state != u"unsaved-edits");
}

void tst_Leaving::aboutTextHasItsForm()
{
    QTest::mouseClick(m_editor->button(QStringLiteral("cmdAbout")), Qt::LeftButton);
    // value(0) gives an empty string when no box was shown, so the counts below fail instead of an
    // index running out of range.
    const QString text = m_editor->messageBoxes.texts().value(0);

    // Equal counts mean each CR and each LF belongs to a pair: a lone LF would leave the first two
    // at 15 and raise the last to 16.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 15);
    QCOMPARE(text.count(u'\r'), 15);
    QCOMPARE(text.count(u'\n'), 15);
    QVERIFY(text.endsWith(QStringLiteral("Kestrel Nine.")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 16);
    QCOMPARE(lines[0], QStringLiteral("Korvanth II - SGE"));
    for (int number = 1; number <= 16; ++number) {
        const QString &line = lines[number - 1];
        const bool tabbed = number == 7 || number == 8 || number == 11 || number == 12;
        QCOMPARE(line.startsWith(u'\t'), tabbed);
        // Past the one allowed tab a line must be empty or start with a visible character, which
        // rules out stray indentation.
        const QString rest = tabbed ? line.mid(1) : line;
        QVERIFY2(rest.isEmpty() || !rest[0].isSpace(), qPrintable(line));
        QCOMPARE(line.count(u'\t'), tabbed ? 1 : 0);
    }
    for (int number : {15, 16})
        QVERIFY(lines[number - 1].contains(QStringLiteral(", ")));
}

void tst_Leaving::aboutAccessKey()
{
    QTest::keyClick(m_editor->window.get(), Qt::Key_A, Qt::AltModifier);
    // A button shortcut in Qt releases the button after a short delay, so the box may come after
    // keyClick() returns; this polls for it.
    QTRY_COMPARE(m_editor->messageBoxes.texts(), QStringList{aboutText});
}

void tst_Leaving::exitEndsAtOnceWithoutAsking_data()
{
    QTest::addColumn<QString>("state");

    QTest::newRow("no-file-open") << "no-file-open";
    // The telling row: in this state closing the window would ask, while the exit button must not.
    QTest::newRow("unsaved-edits") << "unsaved-edits";
}

void tst_Leaving::exitEndsAtOnceWithoutAsking()
{
    QFETCH(QString, state);
    reach(state);
    const QByteArray before = readFile(m_save);
    // Removes the calls made by opening the file, so an empty log afterwards shows that exit
    // itself touched no file.
    m_editor->fileSystem.clearLog();

    QTest::mouseClick(m_editor->button(QStringLiteral("cmdClose")), Qt::LeftButton);

    // The fixture only counts the end, which lets the test go on and inspect the window.
    QCOMPARE(m_editor->programEnd.ends, 1);
    QVERIFY(m_editor->messageBoxes.shown.isEmpty());
    QCOMPARE(m_editor->fileSystem.log(), QStringList());
    QCOMPARE(readFile(m_save), before);
    QVERIFY(m_editor->window->isVisible()); // ended without a close request
}

void tst_Leaving::exitLeavesTheEventLoopWithStatusZero()
{
    // The real way of ending, with the window holding unsaved edits.
    ScriptedMessageBoxes messageBoxes;
    ScriptedFileChooser fileChooser;
    platform::QtProgramEnd programEnd;
    RecordingFileSystem fileSystem;
    // Declared after the services it is given, so it is destroyed before them.
    editor::frmMain window({messageBoxes, fileChooser, programEnd, fileSystem});
    window.show();
    fileChooser.answers = {m_save};
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdLoad")), Qt::LeftButton);
    // One key is enough to leave an unsaved edit; the resulting amount does not matter.
    QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("Text1")), QStringLiteral("9"));
    const QByteArray before = readFile(m_save);

    // The click waits for the loop, since Qt ignores a request to exit made before a loop is
    // running.
    QTimer::singleShot(0, &window, [&] {
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    QTimer::singleShot(5000, &window, [] { QCoreApplication::exit(99); }); // never reached when it works

    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(messageBoxes.shown.isEmpty());
    QVERIFY(window.isVisible());
    QCOMPARE(readFile(m_save), before);
}

void tst_Leaving::closingWithoutUnsavedEditsAsksNothing_data()
{
    QTest::addColumn<QString>("state");

    QTest::newRow("no-file-open") << "no-file-open";
    // The row name is only for the report; reach() gets the state file-open.
    QTest::newRow("after-open") << "file-open";
    QTest::newRow("after-save") << "after-save";
    QTest::newRow("after-switch") << "after-switch";
}

void tst_Leaving::closingWithoutUnsavedEditsAsksNothing()
{
    QFETCH(QString, state);
    reach(state);

    QCOMPARE(closeInsideTheEventLoop(), 0);

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList());
    QVERIFY(!m_editor->window->isVisible());
}

void tst_Leaving::closingWithEditsAnsweredNoKeepsTheWindow()
{
    reach(QStringLiteral("unsaved-edits"));
    const QStringList before = m_editor->view();
    // Two answers for the two close() calls below.
    m_editor->messageBoxes.yesNoAnswers = {platform::No, platform::No};

    QVERIFY(!m_editor->window->close());

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{closeConfirmation});
    QCOMPARE(m_editor->messageBoxes.shown[0].style, platform::MessageBoxStyle::WarningYesNo);
    QVERIFY(m_editor->window->isVisible());
    QCOMPARE(m_editor->view(), before);
    // The first value is that of Text1, which reach() changed to 12.
    QCOMPARE(m_editor->values().first(), QStringLiteral("12"));

    // A refusal is not remembered: the edits are still unsaved, so a second close asks again.
    QVERIFY(!m_editor->window->close());
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList({closeConfirmation, closeConfirmation}));
}

void tst_Leaving::closingWithEditsAnsweredYesEndsTheProgram()
{
    reach(QStringLiteral("unsaved-edits"));
    const QByteArray before = readFile(m_save);
    m_editor->messageBoxes.yesNoAnswers = {platform::Yes};
    m_editor->fileSystem.clearLog();

    QCOMPARE(closeInsideTheEventLoop(), 0);
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{closeConfirmation});
    QVERIFY(!m_editor->window->isVisible());
    // Yes means leaving without the edits, so no file call is made and the save keeps its bytes.
    QCOMPARE(m_editor->fileSystem.log(), QStringList());
    QCOMPARE(readFile(m_save), before);
}

// Supplies main() with the application object. The moc output is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_Leaving)
#include "tst_leaving.moc"
