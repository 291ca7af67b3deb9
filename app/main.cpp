/*
 * Turns the arguments into either a message with an exit status or the editor's window. Any
 * request but Start is answered and ends the program there; Start builds the window on services
 * owned by main and runs the event loop.
 */
#include "commandline.h"
#include "desktopfonts.h"
#include "endrequest.h"
#include "frmMain.h"
#include "localfilesystem.h"
#include "qtplatform.h"
#include "version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    editor::useSystemStandInsForDesktopFonts();
    QApplication::setApplicationName(QStringLiteral("krv2sge"));
    QApplication::setApplicationVersion(QStringLiteral(KRV2SGE_VERSION));
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.krv2sge"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/krv2sge.xpm")));
    editor::QtMessageBoxes messageBoxes;
    const editor::CommandLine commandLine = editor::readCommandLine(QCoreApplication::arguments());
    if (commandLine.request != editor::CommandLine::Request::Start)
        return editor::reportMessage(commandLine, messageBoxes);

    // Declared before the window, so destroyed after it: the window calls these services for as
    // long as it lives.
    savefile::LocalFileSystem fileSystem;
    editor::QtFileChooser fileChooser;
    editor::QtProgramEnd programEnd;
    editor::frmMain window({messageBoxes, fileChooser, programEnd, fileSystem});
    editor::closeWhenAskedToEnd(window);
    editor::showCentred(window);
    // Opened after the window is shown, so an error box has it to stand over.
    if (!commandLine.saveFile.isEmpty())
        window.openNamedFile(commandLine.saveFile, commandLine.saveFileName);
    return QApplication::exec();
}
