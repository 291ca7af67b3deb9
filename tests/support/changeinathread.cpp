#include "changeinathread.h"

#include "recordingfilesystem.h"

namespace {

// However busy the machine, a change stops or ends well within this.
constexpr int longestWaitInMilliseconds = 60000;

} // namespace

ChangeInAThread::ChangeInAThread(Change change, const QString &call, int occurrence)
    : m_thread([this, change = std::move(change), call, occurrence] {
        RecordingFileSystem fileSystem;
        fileSystem.beforeCall(call, occurrence, [this] {
            m_stopped = true;
            m_stoppedOrEnded.release();
            m_goOn.acquire();
        });
        m_exitStatus = change(fileSystem);
        m_calls = fileSystem.log();
        m_stoppedOrEnded.release();
    })
{
}

ChangeInAThread::~ChangeInAThread()
{
    (void)finish();
}

bool ChangeInAThread::waitUntilStopped()
{
    return m_stoppedOrEnded.tryAcquire(1, longestWaitInMilliseconds) && m_stopped;
}

void ChangeInAThread::letGo()
{
    m_goOn.release();
}

int ChangeInAThread::finish()
{
    if (m_thread.joinable()) {
        // A change never stopped, or let go already, takes no notice of the spare permit.
        letGo();
        m_thread.join();
    }
    return m_exitStatus;
}
