#pragma once

#include "filesystem.h"
#include "localfilesystem.h"

#include <QStringList>

#include <functional>
#include <optional>

/// The real file system, with a log of every call and a fault that can be put on any one call.
class RecordingFileSystem final : public files::FileSystem
{
public:
    /// Call number `callNumber` (counted from 1 after this) throws a Failure with `description`.
    void failCall(int callNumber, const QString &description);
    /// As failCall, and every later call fails the same way until stopFailing().
    void failCallsFrom(int callNumber, const QString &description);
    void stopFailing();
    /// Runs `action` just before call number `callNumber` (counted from 1 after this) goes on.
    void beforeCall(int callNumber, std::function<void()> action);
    /// Runs `action` just before the `occurrence`-th call named `name` (as the log names it, such
    /// as "writeAt" or "tryToLock"), counted from 1 after this, goes on.
    void beforeCall(const QString &name, int occurrence, std::function<void()> action);
    void clearLog();

    /// One line a call: "openForReading", "readAt 500 4", "writeAt 500 ffffff11" (the bytes in
    /// the file's order), "size", "resize 500", "close", "openToLock", "tryToLock", "isSameFile", ...
    [[nodiscard]] const QStringList &log() const { return m_log; }
    /// The offsets of every read and write, in order.
    [[nodiscard]] QList<qint64> offsets() const;

    // Used by the file handles this hands out.
    void record(const QString &call);

    std::unique_ptr<files::OpenFile> openForReading(const QString &path) override;
    std::unique_ptr<files::OpenFile> openForWriting(const QString &path) override;
    bool isOrdinaryFile(const QString &path) override;
    bool isOrdinaryFileInSight(const QString &path) override;
    bool existsInAnyForm(const QString &path) override;
    bool isSameFile(const QString &path, const QString &otherPath) override;
    files::CopyOutcome copy(const QString &source, const QString &target) override;
    std::unique_ptr<files::FileLock> openToLock(const QString &path) override;

private:
    files::LocalFileSystem m_real;
    QStringList m_log;
    int m_calls = 0;
    std::optional<int> m_actionCall;
    std::function<void()> m_action;
    QString m_namedActionCall;
    int m_namedActionCountdown = 0;
    std::function<void()> m_namedAction;
};
