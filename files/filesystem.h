#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace files {

/// A save file opened for byte access. Every call throws Failure on an error.
class OpenFile
{
public:
    virtual ~OpenFile() = default;

    /// The next read or write touches the byte at `offset`, counted from 0.
    virtual void seek(qint64 offset) = 0;
    /// Past the end of the file this is no failure and reads as 0: the file holds nothing there.
    [[nodiscard]] virtual quint8 readByte() = 0;
    /// Past the end of the file this lengthens the file to hold the byte.
    virtual void writeByte(quint8 value) = 0;
    /// The file's length in bytes.
    [[nodiscard]] virtual qint64 size() = 0;
    /// Cuts the file, or lengthens it with zeros, to `length` bytes.
    virtual void resize(qint64 length) = 0;
    /// Reports any error that kept written bytes from reaching the disk.
    virtual void close() = 0;
};

/// A hold on a save for one change: while it lives, no other change of the save, in this program
/// or another, can take one. Released when destroyed.
class FileLock
{
public:
    virtual ~FileLock() = default;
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
    /// Makes a complete copy under a new name, or none: whatever already stands under `target`
    /// is never replaced or written through. A file there only means no copy; a folder or
    /// anything else there is a failure.
    virtual CopyOutcome copy(const QString &source, const QString &target) = 0;
    /// Takes the hold on an ordinary file for one change, at once: null while another change holds
    /// it. Reads and the window's Open never wait for it.
    [[nodiscard]] virtual std::unique_ptr<FileLock> tryToLock(const QString &path) = 0;
};

} // namespace files
