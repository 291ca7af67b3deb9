#include "changelock.h"

#include "failure.h"

#include <QDeadlineTimer>
#include <QThread>

namespace savefile {

using namespace std::chrono_literals;

namespace {

// Another change holds a save for a few milliseconds; a hold of seconds is a program stuck or
// holding it on purpose, and a player at a prompt should not wait for that.
constexpr auto longestWait = 3s;
constexpr auto timeBetweenAttempts = 20ms;

} // namespace

QString heldByAnotherChangeMessage()
{
    return QStringLiteral("Another program is changing the save; try again once it is done.");
}

void sleepFor(std::chrono::milliseconds time)
{
    QThread::msleep(static_cast<unsigned long>(time.count()));
}

// The save is opened once; each attempt asks again through the same descriptor.
std::unique_ptr<files::FileLock> holdForChange(files::FileSystem &fileSystem, const QString &saveFile,
                                               const PauseBetweenAttempts &pause)
{
    const QDeadlineTimer deadline(longestWait);
    std::unique_ptr<files::FileLock> lock = fileSystem.openToLock(saveFile);
    while (!lock->tryToLock()) {
        if (deadline.hasExpired())
            throw files::Failure(heldByAnotherChangeMessage());
        pause(timeBetweenAttempts);
    }
    return lock;
}

} // namespace savefile
