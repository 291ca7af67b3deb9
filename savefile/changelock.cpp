#include "changelock.h"

#include "failure.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace savefile {

using namespace std::chrono_literals;

namespace {

// Another change holds a save for a few milliseconds; a hold of seconds is a program stuck or
// holding it on purpose, and a player at a prompt should not wait for that.
constexpr auto longestWait = 3s;
constexpr unsigned long millisecondsBetweenAttempts = 20;

} // namespace

QString heldByAnotherChangeMessage()
{
    return QStringLiteral("Another program is changing the save; try again once it is done.");
}

std::unique_ptr<files::FileLock> holdForChange(files::FileSystem &fileSystem, const QString &saveFile)
{
    const QDeadlineTimer deadline(longestWait);
    for (;;) {
        if (std::unique_ptr<files::FileLock> lock = fileSystem.tryToLock(saveFile))
            return lock;
        if (deadline.hasExpired())
            throw files::Failure(heldByAnotherChangeMessage());
        QThread::msleep(millisecondsBetweenAttempts);
    }
}

} // namespace savefile
