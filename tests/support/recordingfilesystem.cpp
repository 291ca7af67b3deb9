/*
 * Wraps the real file system so that a call is first written to a log, may then set off an action
 * planted by a test, and only then goes to the disk. The handles and locks it hands out report to
 * the same log and the same count, so a test can also aim at a call made on an opened file. An
 * action that throws stands in for a failing call, and the real one is not made. Handles keep a
 * reference to their file system, which must outlive them.
 */
#include "recordingfilesystem.h"

#include "failure.h"

#include <utility>

namespace {

class RecordingOpenFile final : public files::OpenFile
{
public:
    RecordingOpenFile(std::unique_ptr<files::OpenFile> real, RecordingFileSystem &fileSystem)
        : m_real(std::move(real))
        , m_fileSystem(fileSystem)
    {
    }

    QByteArray readAt(qint64 offset, qsizetype length) override
    {
        m_fileSystem.record(QStringLiteral("readAt %1 %2").arg(offset).arg(length));
        return m_real->readAt(offset, length);
    }
    void writeAt(qint64 offset, const QByteArray &bytes) override
    {
        // Logs the whole content in hex, so the bytes FF 11 at 500 give "writeAt 500 ff11".
        // Recording comes first, so a planted failure leaves the file unwritten.
        m_fileSystem.record(QStringLiteral("writeAt %1 %2").arg(offset).arg(QLatin1String(bytes.toHex())));
        m_real->writeAt(offset, bytes);
    }
    qint64 size() override
    {
        m_fileSystem.record(QStringLiteral("size"));
        return m_real->size();
    }
    void resize(qint64 length) override
    {
        m_fileSystem.record(QStringLiteral("resize %1").arg(length));
        m_real->resize(length);
    }
    void close() override
    {
        m_fileSystem.record(QStringLiteral("close"));
        m_real->close();
    }

private:
    std::unique_ptr<files::OpenFile> m_real;
    RecordingFileSystem &m_fileSystem;
};

// Only attempts to lock leave a line in the log; destroying the lock does not.
class RecordingFileLock final : public files::FileLock
{
public:
    RecordingFileLock(std::unique_ptr<files::FileLock> real, RecordingFileSystem &fileSystem)
        : m_real(std::move(real))
        , m_fileSystem(fileSystem)
    {
    }

    bool tryToLock() override
    {
        m_fileSystem.record(QStringLiteral("tryToLock"));
        return m_real->tryToLock();
    }

private:
    std::unique_ptr<files::FileLock> m_real;
    RecordingFileSystem &m_fileSystem;
};

} // namespace

void RecordingFileSystem::failCall(int callNumber, const QString &description)
{
    beforeCall(callNumber, [description] { throw files::Failure(description); });
}

void RecordingFileSystem::failCallsFrom(int callNumber, const QString &description)
{
    // Arms itself again for the very next call before it throws. With 4 calls made,
    // failCallsFrom(2) fails call 6, which then aims at call 7, and so on.
    beforeCall(callNumber, [this, description] {
        failCallsFrom(1, description);
        throw files::Failure(description);
    });
}

// Empties the one slot that failCall and the numbered beforeCall share, so it drops a pending
// action of either; an action set by name stays.
void RecordingFileSystem::stopFailing()
{
    m_actionCall.reset();
    m_action = {};
}

void RecordingFileSystem::beforeCall(int callNumber, std::function<void()> action)
{
    // Kept as an absolute number, so clearing the log does not move it: after 4 calls, a
    // callNumber of 1 means call 5.
    m_actionCall = m_calls + callNumber;
    m_action = std::move(action);
}

void RecordingFileSystem::beforeCall(const QString &name, int occurrence, std::function<void()> action)
{
    m_namedActionCall = name;
    m_namedActionCountdown = occurrence;
    m_namedAction = std::move(action);
}

void RecordingFileSystem::clearLog()
{
    m_log.clear();
}

QList<qint64> RecordingFileSystem::offsets() const
{
    QList<qint64> offsets;
    for (const QString &call : m_log) {
        if (call.startsWith(QLatin1String("readAt ")) || call.startsWith(QLatin1String("writeAt ")))
            offsets += call.section(u' ', 1, 1).toLongLong();
    }
    return offsets;
}

void RecordingFileSystem::record(const QString &call)
{
    m_log += call;
    // The action leaves its member before it runs, so it fires once, and may itself make calls or
    // plant a new action without destroying the function in progress.
    if (m_namedAction && call.section(u' ', 0, 0) == m_namedActionCall && --m_namedActionCountdown == 0)
        std::exchange(m_namedAction, {})();
    // An empty m_actionCall equals no number. It is reset before the action runs, since a later
    // reset would wipe the number that failCallsFrom sets from within.
    if (++m_calls == m_actionCall) {
        m_actionCall.reset();
        std::exchange(m_action, {})();
    }
}

std::unique_ptr<files::OpenFile> RecordingFileSystem::openForReading(const QString &path)
{
    record(QStringLiteral("openForReading"));
    return std::make_unique<RecordingOpenFile>(m_real.openForReading(path), *this);
}

std::unique_ptr<files::OpenFile> RecordingFileSystem::openForWriting(const QString &path)
{
    record(QStringLiteral("openForWriting"));
    return std::make_unique<RecordingOpenFile>(m_real.openForWriting(path), *this);
}

bool RecordingFileSystem::isOrdinaryFile(const QString &path)
{
    record(QStringLiteral("isOrdinaryFile"));
    return m_real.isOrdinaryFile(path);
}

bool RecordingFileSystem::isOrdinaryFileInSight(const QString &path)
{
    record(QStringLiteral("isOrdinaryFileInSight"));
    return m_real.isOrdinaryFileInSight(path);
}

bool RecordingFileSystem::existsInAnyForm(const QString &path)
{
    record(QStringLiteral("existsInAnyForm"));
    return m_real.existsInAnyForm(path);
}

bool RecordingFileSystem::isSameFile(const QString &path, const QString &otherPath)
{
    record(QStringLiteral("isSameFile"));
    return m_real.isSameFile(path, otherPath);
}

files::CopyOutcome RecordingFileSystem::copy(const QString &source, const QString &target)
{
    record(QStringLiteral("copy"));
    return m_real.copy(source, target);
}

std::unique_ptr<files::FileLock> RecordingFileSystem::openToLock(const QString &path)
{
    record(QStringLiteral("openToLock"));
    return std::make_unique<RecordingFileLock>(m_real.openToLock(path), *this);
}
