#include "start.h"

#include "closedpipes.h"
#include "commandline.h"
#include "console.h"
#include "desktopplatform.h"
#include "desktopreach.h"
#include "desktopfonts.h"
#include "endrequest.h"
#include "fontengine.h"
#include "frmMain.h"
#include "instancemarker.h"
#include "localfilesystem.h"
#include "qtplatform.h"
#include "qttranslations.h"
#include "version.h"

#include <QApplication>
#include <QIcon>

#include <optional>

namespace app {

namespace {

// Read before the desktop is reached, so that help, the version and a misuse are printed where
// there is none, as in a terminal over ssh.
CommandLine readArguments(int &argc, char **argv)
{
    const UnreadableArguments unreadable = unreadableArguments(argc, argv);
    const QCoreApplication console(argc, argv);
    return readCommandLine(QCoreApplication::arguments(), unreadable);
}

} // namespace

int run(int &argc, char **argv)
{
    platform::occupyClosedStandardStreams();
    failWritesToClosedPipes();
    platform::markRunningFromProgramFolder();
    QCoreApplication::setApplicationName(QStringLiteral("krv2sge"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KRV2SGE_VERSION));
    const CommandLine commandLine = readArguments(argc, argv);
    if (commandLine.request == CommandLine::Request::SaveCommand) {
        // No window, and so no desktop: a script over ssh reads and changes saves too.
        files::LocalFileSystem fileSystem;
        return cli::runEach(commandLine.saveCommands, fileSystem);
    }
    const bool startsTheWindow = commandLine.request == CommandLine::Request::Start;
    if (!startsTheWindow) {
        if (const std::optional<int> status = printMessage(commandLine))
            return *status;
    }

    platform::chooseDesktopPlatform();
    platform::DesktopReach desktopReach;
    QApplication application(argc, argv);
    desktopReach.reached();
    platform::useSystemStandInsForDesktopFonts();
    platform::drawEveryLetter();
    platform::speakTheSystemsLanguage();
    platform::useOwnTitleBar();
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.krv2sge"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/krv2sge.xpm")));
    platform::QtMessageBoxes messageBoxes;
    if (!startsTheWindow)
        return showMessage(commandLine, messageBoxes);

    files::LocalFileSystem fileSystem;
    platform::QtFileChooser fileChooser;
    platform::QtProgramEnd programEnd;
    editor::frmMain window({messageBoxes, fileChooser, programEnd, fileSystem});
    platform::closeWhenAskedToEnd(window);
    platform::showCentred(window);
    if (!commandLine.saveFile.isEmpty())
        window.openNamedFile(commandLine.saveFile, commandLine.saveFileName);
    if (!commandLine.message.isEmpty())
        messageBoxes.show(&window, commandLine.message, platform::MessageBoxStyle::Error);
    return QApplication::exec();
}

} // namespace app
