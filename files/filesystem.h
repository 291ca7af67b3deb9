#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace files {

/// A save file opened for access to its bytes. Every call throws Failure on an error.
class OpenFile
{
public:
    virtual ~OpenFile() = default;

    /// The `length` bytes from `offset`, counted from 0, in one call, so that a change beside it
    /// is seen whole or not at all. Past the end of the file this is no failure and reads as 0:
    /// the file holds nothing there.
    [[nodiscard]] virtual QByteArray readAt(qint64 offset, qsizetype length) = 0;
    /// Writes `bytes` at `offset` in one call. Past the end of the file this lengthens the file
    /// to hold them.
    virtual void writeAt(qint64 offset, const QByteArray &bytes) = 0;
    /// The file's length in bytes.
    [[nodiscard]] virtual qint64 size() = 0;
    /// Cuts the file, or lengthens it with zeros, to `length` bytes.
    virtual void resize(qint64 length) = 0;
    /// Reports any error that kept written bytes from reaching the disk.
    virtual void close() = 0;
};

/// A save opened to be held for one change: once the hold is taken, no other change of the save,
/// in this program or another, can take one until this is destroyed.
class FileLock
{
public:
    virtual ~FileLock() = default;

    /// Takes the hold at once: false while another change holds it, and then it may be tried
    /// again. Where the drive keeps no locks, the change goes on unheld, as it did before there
    /// was a hold.
    [[nodiscard]] virtual bool tryToLock() = 0;
};

/// What a copy did with its target's name.
enum class CopyOutcome {
    Made,
    /// A file already bore the name: it was left as it was, and no copy was made.
    FileAlreadyThere,
};

/// The file-system services the editor needs, so that tests can make any call fail.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    [[nodiscard]] virtual std::unique_ptr<OpenFile> openForReading(const QString &path) = 0;
    /// Keeps the length and every byte not written; never creates a missing file. The bytes can
    /// be read, too, so that a write can keep the ones it is about to replace.
    [[nodiscard]] virtual std::unique_ptr<OpenFile> openForWriting(const QString &path) = 0;
    /// Yes only for an ordinary file of exactly that name: no folder, device or the like. A file
    /// the system hides is as good as any other: a player may well open one.
    [[nodiscard]] virtual bool isOrdinaryFile(const QString &path) = 0;
    /// As isOrdinaryFile, but a hidden or system file counts as absent, as it does for the backup.
    [[nodiscard]] virtual bool isOrdinaryFileInSight(const QString &path) = 0;
    /// Yes when the name stands for anything at all: a file, a folder, a device or the like. It
    /// tells the player whether a name that is no ordinary file was not found or is something else.
    [[nodiscard]] virtual bool existsInAnyForm(const QString &path) = 0;
    /// Yes where both names lead to one and the same file by other paths, as a link does, hard or
    /// symbolic: by the file's identity, not its name. No where either leads to nothing.
    [[nodiscard]] virtual bool isSameFile(const QString &path, const QString &otherPath) = 0;
    /// Makes a complete copy under a new name, or none: whatever already stands under `target`
    /// is never replaced or written through. A file there only means no copy; a folder or
    /// anything else there is a failure.
    virtual CopyOutcome copy(const QString &source, const QString &target) = 0;
    /// Opens an ordinary file to hold it for one change; the hold itself is taken, and tried again,
    /// through what this answers. Reads and the window's Open never wait for it.
    [[nodiscard]] virtual std::unique_ptr<FileLock> openToLock(const QString &path) = 0;
};

} // namespace files
