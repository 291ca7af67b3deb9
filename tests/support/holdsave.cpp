// holdsave FILE: takes the hold on FILE that a change of the editor takes, as this build's editor
// takes it, and keeps it until its standard input ends or gives it a line (which a program started
// meanwhile cannot hold back, as it may the end). Prints "held" once it holds it, or "busy"
// and ends with status 3 where another change holds it; so that a test can set this system's hold
// beside the other system's program.
#include "failure.h"
#include "localfilesystem.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: holdsave FILE\n");
        return 2;
    }
    try {
        files::LocalFileSystem fileSystem;
        const std::unique_ptr<files::FileLock> lock = fileSystem.openToLock(arguments.at(1));
        if (!lock->tryToLock()) {
            std::printf("busy\n");
            return 3;
        }
        std::printf("held\n");
        std::fflush(stdout);
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
        }
        return 0;
    } catch (const files::Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
        return 1;
    }
}
