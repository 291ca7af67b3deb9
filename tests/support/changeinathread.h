#pragma once

#include "filesystem.h"

#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

/// A change of a save in a thread of its own, through a file system of its own that records its
/// calls: it stops just before one of them until the test lets it go, so that a test can put
/// another change beside it at exactly that point, with no waiting on the clock.
class ChangeInAThread
{
public:
    /// What the change does through the file system it is given; it answers its exit status.
    using Change = std::function<int(files::FileSystem &)>;

    /// Starts `change`, to stop before its `occurrence`-th call named `call` ("writeAt", "tryToLock").
    ChangeInAThread(Change change, const QString &call, int occurrence);
    ChangeInAThread(const ChangeInAThread &) = delete;
    ChangeInAThread &operator=(const ChangeInAThread &) = delete;
    ~ChangeInAThread();

    /// Yes once the change has stopped before the call; no where it ended without making it.
    [[nodiscard]] bool waitUntilStopped();
    /// Lets a stopped change go on.
    void letGo();
    /// Lets the change go on and waits for its end; answers its exit status.
    [[nodiscard]] int finish();
    /// Its calls, once it has ended.
    [[nodiscard]] const QStringList &calls() const { return m_calls; }

private:
    QSemaphore m_stoppedOrEnded;
    QSemaphore m_goOn;
    std::atomic<bool> m_stopped = false;
    int m_exitStatus = -1;
    QStringList m_calls;
    std::thread m_thread;
};
