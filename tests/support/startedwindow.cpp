// The program's own start, which once its window is up prints what Qt made of the command line,
// one "what: how" line each, and the text of each message box open over it, and ends. Qt's options act in Qt, out of sight of the program's
// output, so this is how a test sees them act.
#include "start.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QWidget>

#include <cstdio>

namespace {

void printLine(const char *what, const QString &how)
{
    std::fprintf(stdout, "%s: %s\n", what, how.toLocal8Bit().constData());
}

void reportAndEnd()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        if (const auto *box = qobject_cast<const QMessageBox *>(window)) {
            printLine("message", box->text());
            continue;
        }
        printLine("platform", QGuiApplication::platformName());
        printLine("direction", window->layoutDirection() == Qt::RightToLeft ? QStringLiteral("right-to-left")
                                                                             : QStringLiteral("left-to-right"));
        // A style sheet sets a style of its own on each widget, over the program's.
        printLine("style", QApplication::style()->name());
        printLine("stylesheet", qApp->styleSheet());
        printLine("session", qApp->sessionId());
    }
    std::fflush(stdout);
    QApplication::closeAllWindows();
    // Where a message box was open, its own event loop was running, and the program's is yet to.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// Runs in the constructor of each application object; the first one only reads the arguments.
void reportOnceTheWindowIsUp()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application->inherits("QApplication"))
        QMetaObject::invokeMethod(application, &reportAndEnd, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(reportOnceTheWindowIsUp)

int main(int argc, char *argv[])
{
    return app::run(argc, argv);
}
