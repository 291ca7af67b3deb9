#include "asktoend.h"
#include "commandline.h"
#include "console.h"
#include "editorfixture.h"
#include "nowheretoprint.h"
#include "savefixture.h"
#include "scriptedplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>

using app::CommandLine;
using app::readCommandLine;

// Lets a request be a column of a test table: QTest::addColumn() accepts only types known to Qt's
// meta-type system. The macro specializes a Qt template, so it has to stand outside every
// namespace.
Q_DECLARE_METATYPE(CommandLine::Request)

namespace {

// Offscreen gives Qt a platform that needs no display; None leaves the child neither a platform
// name nor a display to connect to.
enum class Desktop { Offscreen, None };

// Starts the built program itself, as a shell or a launcher starts it: offscreen, or with no
// desktop to reach at all, as in a terminal over ssh.
void startProgram(QProcess &program, const QStringList &arguments, const QTemporaryDir &runtimeFolder,
                  Desktop desktop = Desktop::Offscreen)
{
    // Desktop sessions provide a runtime folder; without one Qt warns on standard error.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child uses this folder for as long as it runs, so the caller has to keep the
    // QTemporaryDir alive until the child has ended.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    if (desktop == Desktop::Offscreen) {
        // Replaces an inherited value, so that the rows do not depend on the desktop the tests are
        // run from.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        // All three have to go. A test run that itself has QT_QPA_PLATFORM=offscreen, say, would
        // otherwise hand it on, and None would be the same as Offscreen.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    }
    // Has to come before start(), which hands the environment to the child; a later change would
    // reach only the next start. start() does not wait for the child, so each caller waits for
    // itself.
    program.setProcessEnvironment(environment);
    // Windows ends printed lines with CR LF.
    program.start(QStringLiteral(KRV2SGE_PROGRAM), arguments, QIODevice::ReadOnly | QIODevice::Text);
}

} // namespace

// Stands after the unnamed namespace has closed, for the macro works only at global scope; the
// enum is still visible here by its plain name.
Q_DECLARE_METATYPE(Desktop)

class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readsTheArguments_data();
    void readsTheArguments();
    void misuseIsOneLineNamingTheUsage_data();
    void misuseIsOneLineNamingTheUsage();
    void programPrintsAndEnds_data();
    void programPrintsAndEnds();
    void messageBoxWhereThereIsNowhereToPrint_data();
    void messageBoxWhereThereIsNowhereToPrint();
    void promptsConsoleJoinedOnceForEveryLine();
    void qtOptionsAct_data();
    void qtOptionsAct();
    void windowRunsUntilAskedToEnd_data();
    void windowRunsUntilAskedToEnd();
};

// Qt Test runs this once, before the first test. The version row of the shared table expects this
// name and number, and the message box test makes its message in this process, not in the built
// program.
void tst_CommandLine::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("krv2sge"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
}

// The arguments leave out the program's name, which the test adds. Only a Start request may carry
// a file; the rows for help, version and misuse expect an empty one even where the arguments name
// a file.
void tst_CommandLine::readsTheArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Request>("request");
    QTest::addColumn<QString>("saveFile");

    // The part before the first slash is the drive: "Z:/work" gives "Z:", so "/saves/slot1.sav" is
    // expected as "Z:/saves/slot1.sav". "/home/work" gives an empty text, and the path stays as it
    // is.
    const QString here = QDir::currentPath();
    // On Windows a path from the root lies on the current folder's drive, as in "Z:/saves"; other
    // systems have no drives.
    const QString drive = here.section(u'/', 0, 0);
    QTest::newRow("none") << QStringList{} << CommandLine::Request::Start << "";
    QTest::newRow("full-path") << QStringList{"/saves/slot1.sav"} << CommandLine::Request::Start << drive + "/saves/slot1.sav";
    QTest::newRow("relative-path-made-full")
        << QStringList{"saves/slot1.sav"} << CommandLine::Request::Start << here + "/saves/slot1.sav";
    QTest::newRow("any-extension")
        << QStringList{"/saves/slot1.bak"} << CommandLine::Request::Start << drive + "/saves/slot1.bak";
    QTest::newRow("name-with-blanks")
        << QStringList{"/my saves/slot 1.sav"} << CommandLine::Request::Start << drive + "/my saves/slot 1.sav";
    // The double dash ends the options, so what follows is a file name in spite of its leading
    // dash.
    QTest::newRow("dash-name-after-double-dash")
        << QStringList{"--", "-slot1.sav"} << CommandLine::Request::Start << here + "/-slot1.sav";
    // Completed like a relative name, an empty one would come out as the current folder itself;
    // the row expects no file at all.
    QTest::newRow("empty-argument-opens-nothing") << QStringList{""} << CommandLine::Request::Start << "";
    QTest::newRow("help") << QStringList{"--help"} << CommandLine::Request::Help << "";
    QTest::newRow("help-short") << QStringList{"-h"} << CommandLine::Request::Help << "";
    // Help wins over a file given before it, and the file is dropped.
    QTest::newRow("help-with-a-file") << QStringList{"/saves/slot1.sav", "--help"} << CommandLine::Request::Help << "";
    QTest::newRow("version") << QStringList{"--version"} << CommandLine::Request::Version << "";
    QTest::newRow("version-short") << QStringList{"-v"} << CommandLine::Request::Version << "";
    QTest::newRow("two-files") << QStringList{"a.sav", "b.sav"} << CommandLine::Request::Misuse << "";
    QTest::newRow("unknown-long-option") << QStringList{"--frobnicate=3"} << CommandLine::Request::Misuse << "";
    QTest::newRow("unknown-short-option") << QStringList{"-x", "a.sav"} << CommandLine::Request::Misuse << "";
    // Qt's ready-made help option brings --help-all with it; here it has to be refused like any
    // other unknown option.
    QTest::newRow("help-all-is-unknown") << QStringList{"--help-all"} << CommandLine::Request::Misuse << "";

    // Qt's own options, as Qt 6 takes them from every Qt Widgets program: each is let past, its
    // value too, and the save after it still opens.
    const QString save = drive + "/saves/slot1.sav";
    // The save placed last shows whether the right number of arguments was passed over. If
    // "-style" did not take "some-value", two files would remain and the request would be Misuse;
    // if "-reverse" took an argument, the save would be lost.
    const auto addQtOptionRows = [&](const QStringList &flags, const QStringList &withValue, CommandLine::Request request) {
        for (const QString &flag : flags)
            QTest::addRow("qt%s", qPrintable(flag)) << QStringList{flag, save} << request << (request == CommandLine::Request::Start ? save : "");
        for (const QString &option : withValue)
            QTest::addRow("qt%s-value", qPrintable(option))
                << QStringList{option, "some-value", save} << request << (request == CommandLine::Request::Start ? save : "");
    };
    // An option with a value can stand in both lists: "-style=Fusion" carries its value within one
    // argument, while "-style" takes the next one.
    addQtOptionRows({"-reverse", "--reverse", "-testability", "-widgetcount", "-qdevel", "-qdebug", "-style=Fusion",
                     "--style=Fusion", "-stylesheet=look.qss", "-qmljsdebugger=port:1234"},
                    {"-platform", "--platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
                     "-qwindowicon", "-qwindowtitle", "-session", "-style", "-stylesheet", "-qmljsdebugger"},
                    CommandLine::Request::Start);
    // X11's, which Qt takes where X11 is the desktop, and which mean nothing to Qt on Windows.
    addQtOptionRows({"-nograb", "-dograb"}, {"-display", "-name", "-visual", "-geometry", "-title", "-icon"},
                    onWindows() ? CommandLine::Request::Misuse : CommandLine::Request::Start);
    // Nothing is left to be the value, so this is misuse, not a start without a file.
    QTest::newRow("qt-option-missing-its-value") << QStringList{"-style"} << CommandLine::Request::Misuse << "";
    // Qt 4's, which Qt 6 no longer takes.
    QTest::newRow("qt4-option-is-unknown") << QStringList{"-graphicssystem", "raster"} << CommandLine::Request::Misuse << "";
}

void tst_CommandLine::readsTheArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Request, request);
    QFETCH(QString, saveFile);

    // The first element stands for the program's name and is not an argument. Were it counted as
    // one, the row "none" would yield a save file.
    const CommandLine commandLine = readCommandLine(QStringList{"krv2sge"} + arguments);
    QCOMPARE(commandLine.request, request);
    QCOMPARE(commandLine.saveFile, saveFile);
}

void tst_CommandLine::misuseIsOneLineNamingTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("two-files") << QStringList{"a.sav", "b.sav"} << "Only one save file can be opened at a time.";
    // The message names the option bare: the dashes and the value "=3" are left out.
    QTest::newRow("unknown-option") << QStringList{"--frobnicate=3"} << "Unknown option 'frobnicate'.";
}

void tst_CommandLine::misuseIsOneLineNamingTheUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    const QString message = readCommandLine(QStringList{"krv2sge"} + arguments).message;
    const QString usage =
        QStringLiteral(" Usage: %1 [options] [savefile...]").arg(QCoreApplication::arguments().constFirst());
    QCOMPARE(message, reason + usage);
}

// An empty output column means that the stream must stay empty, not that anything may appear
// there. The exit status is 2 for misuse and 0 for help and version.
void tst_CommandLine::programPrintsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("output");      // how standard output begins
    QTest::addColumn<QString>("errorOutput"); // how standard error begins
    QTest::addColumn<Desktop>("desktop");

    // The suffix keeps row names apart: "help" and "help-no-desktop". Qt ends a process whose GUI
    // application object finds no platform to start on, so the second set holds that messages do
    // not depend on one.
    const QList<std::pair<const char *, Desktop>> desktops{
        {"", Desktop::Offscreen},
#ifndef Q_OS_WIN
        // Every Windows program has a desktop; elsewhere a terminal may have none.
        {"-no-desktop", Desktop::None},
#endif
    };
    for (const auto &[suffix, desktop] : desktops) {
        QTest::addRow("two-files%s", suffix) << QStringList{"a.sav", "b.sav"} << 2 << ""
                                             << "Only one save file can be opened at a time. Usage: " << desktop;
        QTest::addRow("unknown-option%s", suffix) << QStringList{"--frobnicate"} << 2 << ""
                                                  << "Unknown option 'frobnicate'. Usage: " << desktop;
        QTest::addRow("help%s", suffix) << QStringList{"--help"} << 0 << "Usage: " << "" << desktop;
        QTest::addRow("version%s", suffix) << QStringList{"--version"} << 0 << "krv2sge 1.0.0.1\n" << "" << desktop;
        // Qt's own options change nothing of that.
        QTest::addRow("help-after-qt-options%s", suffix)
            << QStringList{"-platform", "offscreen", "-reverse", "--help"} << 0 << "Usage: " << "" << desktop;
        // "-reverse" is passed over as complete in itself; "-style" then has no argument after it.
        QTest::addRow("qt-option-missing-its-value%s", suffix) << QStringList{"-reverse", "-style"} << 2 << ""
                                                               << "Missing value after '-style'. Usage: " << desktop;
    }
}

// The built program itself, as a shell or a launcher starts it.
void tst_CommandLine::programPrintsAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    QFETCH(Desktop, desktop);

    QTemporaryDir runtimeFolder;
    QVERIFY(runtimeFolder.isValid());
    QProcess program;
    startProgram(program, arguments, runtimeFolder, desktop);
    QVERIFY2(program.waitForFinished(30000), "the program did not end by itself");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitStatus);
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString printedError = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(output.isEmpty() ? printed.isEmpty() : printed.startsWith(output), qPrintable(printed));
    // Each message after the program's name, as command-line tools begin theirs.
    QVERIFY2(errorOutput.isEmpty() ? printedError.isEmpty() : printedError.startsWith("krv2sge: " + errorOutput),
             qPrintable(printedError));
    // A usage error is one line.
    if (!errorOutput.isEmpty())
        QCOMPARE(printedError.count(u'\n'), 1);
}

void tst_CommandLine::messageBoxWhereThereIsNowhereToPrint_data()
{
    // The same rows as for printing, so box and stream are held to the same words and status. The
    // desktop column goes unused here, as no program is started.
    programPrintsAndEnds_data();
}

// A Windows program started from the desktop, or from a shortcut that passes it options.
void tst_CommandLine::messageBoxWhereThereIsNowhereToPrint()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    const CommandLine commandLine = readCommandLine(QStringList{"krv2sge"} + arguments);

    // The result is carried out of the lambda and checked afterwards: a failing QVERIFY2 inside it
    // would return from the lambda alone, and the test would go on.
    std::optional<int> printedStatus;
    if (!runWithNowhereToPrint([&] { printedStatus = app::printMessage(commandLine); }))
        QSKIP("Programs on this system always print their messages; only on Windows may they have nowhere to");
    QVERIFY2(!printedStatus, "the message counts as printed where there is nowhere to print");

    ScriptedMessageBoxes messageBoxes;
    // Showing the message has to give the same exit status as printing it.
    QCOMPARE(app::showMessage(commandLine, messageBoxes), exitStatus);
    QCOMPARE(messageBoxes.shown.size(), 1);
    const ScriptedMessageBoxes::Shown &box = messageBoxes.shown.constFirst();
    // The box shows what the program would have printed, without the final line break.
    const bool misuse = !errorOutput.isEmpty();
    QVERIFY2((box.text + u'\n').startsWith(misuse ? errorOutput : output), qPrintable(box.text));
    QCOMPARE(box.style,
             misuse ? platform::MessageBoxStyle::Error : platform::MessageBoxStyle::Plain);
    QVERIFY2(!box.owner, "no window exists yet for the box to stand over");
}

// Started from a command prompt, a Windows program joins the prompt's console once for all that it
// prints, as the nine lines of --show and a message after them.
void tst_CommandLine::promptsConsoleJoinedOnceForEveryLine()
{
    QStringList lines{QStringLiteral("Player        Gold        Wood         Oil")};
    for (int player = 1; player <= 8; ++player)
        lines += QStringLiteral("%1        1001        1002        1003").arg(player, 6);
    platform::Printing printing = platform::Printing::Failed;
    const std::optional<ConsoleJoins> joins = runStartedFromAPrompt(
        [&] { printing = platform::printToConsole(lines, QStringLiteral("and one more line")); });
    if (!joins)
        QSKIP("Programs on this system are given their streams; only on Windows do they join a console");
    QCOMPARE(printing, platform::Printing::Printed);
    QCOMPARE(joins->joined, 1);
    QCOMPARE(joins->left, 1);
    QCOMPARE(joins->shown, lines.join(u"\r\n") + QStringLiteral("\r\nkrv2sge: and one more line\r\n"));
}

void tst_CommandLine::qtOptionsAct_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // the one the environment names
    QTest::addColumn<QString>("reported"); // a line of what the started window reports

    // The environment names another platform than the option, so the row passes only if the option
    // wins.
    QTest::newRow("platform-over-the-environment") << QStringList{"-platform", "offscreen"} << "minimal" << "platform: offscreen";
    QTest::newRow("platform-double-dash") << QStringList{"--platform", "offscreen"} << "minimal" << "platform: offscreen";
    QTest::newRow("reverse-right-to-left") << QStringList{"-reverse"} << "offscreen" << "direction: right-to-left";
    QTest::newRow("style") << QStringList{"-style", "Windows"} << "offscreen" << "style: windows";
    QTest::newRow("style-equals") << QStringList{"-style=Windows"} << "offscreen" << "style: windows";
    QTest::newRow("stylesheet") << QStringList{"-stylesheet", "look.qss"} << "offscreen" << "stylesheet: file:///look.qss";
    // Qt splits this value at the underscore into the session's id, 1234, and its key, 5678; the
    // report starts with the id.
    QTest::newRow("session-restored") << QStringList{"-session", "1234_5678"} << "offscreen" << "session: 1234";
    // Qt itself writes this line as the application ends. The row gives only its beginning,
    // leaving the number of widgets open.
    QTest::newRow("widget-count-at-the-end") << QStringList{"-widgetcount"} << "offscreen" << "Widgets left: ";
    QTest::newRow("with-a-save-after-them")
        << QStringList{"-reverse", "-style", "Windows", "slot1.sav"} << "offscreen" << "direction: right-to-left";
}

// The program's own start, reporting what Qt made of its command line once the window is up.
void tst_CommandLine::qtOptionsAct()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, reported);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Written for every row, though only the last one names it.
    savefixture::writeFile(folder.filePath(QStringLiteral("slot1.sav")), savefixture::numberedSave());

    QProcess program;
    // The last row gives "slot1.sav" as a relative path, which the child completes from its
    // working folder.
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KRV2SGE_STARTED_WINDOW), arguments, QIODevice::ReadOnly | QIODevice::Text);
    QVERIFY2(program.waitForFinished(30000), "the window did not come up and close");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Both streams are searched, because Qt's own messages, such as the widget count, go to
    // standard error while a program's reports may go to standard output.
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines = output.split(u'\n');
    // One line that begins as expected is enough; the others are shown when none does.
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.startsWith(reported); }),
             qPrintable(output));
}

void tst_CommandLine::windowRunsUntilAskedToEnd_data()
{
    QTest::addColumn<bool>("withSave");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Desktop>("desktop");

    QTest::newRow("no-save") << false << QStringList() << Desktop::Offscreen;
    QTest::newRow("save-opened-at-start") << true << QStringList() << Desktop::Offscreen;
    // Where no desktop can be reached, Qt's own option still starts the window offscreen.
    QTest::newRow("platform-option-with-no-desktop") << true << QStringList{"-platform", "offscreen"} << Desktop::None;
}

// On a platform with no desktop behind it, too, the window comes up and stays until the program is
// asked to end; then it ends by itself, as when its window is closed.
void tst_CommandLine::windowRunsUntilAskedToEnd()
{
    QFETCH(bool, withSave);
    QFETCH(QStringList, options);
    QFETCH(Desktop, desktop);
    // Started only where it can be asked to end: one that has to be killed shows nothing.
    if (const QString whyNot = whyProgramsCannotBeAskedToEnd(); !whyNot.isEmpty())
        QSKIP(qPrintable(whyNot));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString save = folder.filePath(QStringLiteral("slot1.sav"));
    // Exists in the row without a save too, so the comparison at the end holds for each row.
    savefixture::writeFile(save, savefixture::numberedSave());

    QProcess program;
    startProgram(program, options + (withSave ? QStringList{save} : QStringList{}), folder, desktop);
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    // An empty answer means that the request was delivered. Otherwise the child is still running,
    // and QSKIP returns at once, so it is killed and waited for first.
    if (const QString whyNot = askToEnd(program); !whyNot.isEmpty()) {
        program.kill();
        program.waitForFinished(30000);
        QSKIP(qPrintable(whyNot));
    }

    // The state is asked first because waitForFinished() also returns false for a process that has
    // already ended, which may happen while it is being asked to.
    QVERIFY2(program.state() == QProcess::NotRunning || program.waitForFinished(30000),
             "the program did not end when asked to");
    // A child that a signal or a crash brought down counts as CrashExit, so this holds that the
    // program closed by its own code.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Opening a save and closing the window must leave the file's bytes as they were.
    QCOMPARE(savefixture::readFile(save), savefixture::numberedSave());
}

// Creates a QCoreApplication and no GUI application, so the test process needs no desktop of its
// own; windows appear only in the children, and the message boxes are scripted.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
