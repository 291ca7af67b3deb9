#include "localfilesystem.h"

#include "failure.h"
#include "filesystemerror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace savefile {

namespace {

[[noreturn]] void failWith(int error)
{
    throw Failure(describeSystemError(error));
}

[[noreturn]] void failWithErrno()
{
    failWith(errno);
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Owns a file descriptor; closes it quietly on the paths that end in a failure.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
        if (m_fd < 0)
            failWithErrno();
    }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] int get() const { return m_fd; }

    void closeReportingErrors()
    {
        if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
            failWithErrno();
    }

private:
    int m_fd;
};

// A file system that cannot flush says EINVAL; there is nothing more to wait for there.
void flushToDisk(int fd)
{
    if (::fsync(fd) != 0 && errno != EINVAL)
        failWithErrno();
}

struct OpenedFile
{
    Descriptor fd;
    mode_t mode;
};

OpenedFile openOrdinaryFile(const QString &path, int flags)
{
    // O_NONBLOCK keeps a named pipe under the save file's name from hanging the editor.
    Descriptor fd(::open(nativePath(path).constData(), flags | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        failWithErrno();
    if (S_ISDIR(status.st_mode))
        failWith(EISDIR);
    if (!S_ISREG(status.st_mode))
        throw Failure(describe(FileSystemError::NotOrdinaryFile));
    return {std::move(fd), status.st_mode};
}

class PosixOpenFile final : public OpenFile
{
public:
    PosixOpenFile(Descriptor fd, bool writing)
        : m_fd(std::move(fd))
        , m_writing(writing)
    {
    }

    void seek(qint64 offset) override { m_offset = offset; }

    // Past the end pread reads nothing and leaves the 0 in place.
    quint8 readByte() override
    {
        quint8 value = 0;
        ssize_t count = 0;
        do {
            count = ::pread(m_fd.get(), &value, 1, m_offset);
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            failWithErrno();
        return value;
    }

    void writeByte(quint8 value) override
    {
        ssize_t count = 0;
        do {
            count = ::pwrite(m_fd.get(), &value, 1, m_offset);
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            failWithErrno();
        if (count != 1)
            failWith(ENOSPC);
    }

    void close() override
    {
        // The save only counts once its bytes are on the disk, not merely in the cache.
        if (m_writing)
            flushToDisk(m_fd.get());
        m_fd.closeReportingErrors();
    }

private:
    Descriptor m_fd;
    bool m_writing;
    off_t m_offset = 0;
};

void writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            failWithErrno();
        data += written;
        size -= written;
    }
}

// Reads the source from its start, however much of it an earlier attempt read.
void copyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(from, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failWithErrno();
        if (count == 0)
            return;
        writeAll(to, buffer, count);
        offset += count;
    }
}

// A complete copy has the source's bytes and permission bits, and has them on the disk.
void writeCopy(const OpenedFile &from, int to)
{
    copyContents(from.fd.get(), to);
    if (::fchmod(to, from.mode & 0777) != 0)
        failWithErrno();
    flushToDisk(to);
}

// Where a copy gets its name: the target's folder, held open so that naming the copy and
// flushing the folder both reach the same folder.
struct Destination
{
    explicit Destination(const QString &target)
        : folderPath(nativePath(QFileInfo(target).path()))
        , name(nativePath(QFileInfo(target).fileName()))
        , folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }

    QByteArray folderPath;
    QByteArray name;
    Descriptor folder;
};

// Why the target's name could not be given: a file that already bears it is left as it is, while
// a folder, a link or the like under the name, or any other error, is a failure.
CopyOutcome fileAlreadyThereOrFail(const Destination &to)
{
    const int error = errno;
    struct stat status {};
    if (error != EEXIST || ::fstatat(to.folder.get(), to.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        failWith(error);
    if (S_ISREG(status.st_mode))
        return CopyOutcome::FileAlreadyThere;
    failWith(S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
}

// A new name for an existing file; never replaces anything under the target's name, a dangling
// link included. On a failure errno says why.
bool linked(const QByteArray &existing, const Destination &to, int flags)
{
    return ::linkat(AT_FDCWD, existing.constData(), to.folder.get(), to.name.constData(), flags) == 0;
}

#ifdef __linux__
// An unnamed file leaves nothing behind when the editor dies before the copy has its name. Empty
// where the copy cannot be made this way.
std::optional<CopyOutcome> copiedAsUnnamedFile(const OpenedFile &from, const Destination &to)
{
    const int fd = ::openat(to.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // The file system, or an old kernel, has no unnamed files.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return std::nullopt;
    const Descriptor copy(fd);
    writeCopy(from, copy.get());
    // Linking by descriptor needs a privilege; linking its /proc name does not. Where /proc is
    // missing or stale (a chroot, some containers) that name leads nowhere, and closing the
    // descriptor frees the unnamed file.
    const QByteArray procName = "/proc/self/fd/" + QByteArray::number(copy.get());
    if (linked(procName, to, AT_SYMLINK_FOLLOW))
        return CopyOutcome::Made;
    if (errno == ENOENT)
        return std::nullopt;
    return fileAlreadyThereOrFail(to);
}

// Empty where the file system cannot refuse to replace in a rename.
std::optional<CopyOutcome> renamedWithoutReplacing(const QByteArray &from, const Destination &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), to.folder.get(), to.name.constData(), RENAME_NOREPLACE) == 0)
        return CopyOutcome::Made;
    if (errno == EINVAL || errno == ENOSYS)
        return std::nullopt;
    return fileAlreadyThereOrFail(to);
}
#else
// Unnamed files and a rename that refuses to replace are Linux's.
std::optional<CopyOutcome> copiedAsUnnamedFile(const OpenedFile &, const Destination &)
{
    return std::nullopt;
}

std::optional<CopyOutcome> renamedWithoutReplacing(const QByteArray &, const Destination &)
{
    return std::nullopt;
}
#endif

// "." + the target's name + ".XXXXXX" in its folder. The name is cut short where the whole would
// pass the longest name the folder takes, so that every backup's name that fits leaves room for it.
QByteArray hiddenPath(const Destination &to)
{
    const QByteArray ending = ".XXXXXX";
    const long longest = ::fpathconf(to.folder.get(), _PC_NAME_MAX);
    const qsizetype room = (longest > 0 ? longest : NAME_MAX) - 1 - ending.size();
    qsizetype kept = std::clamp<qsizetype>(room, 0, to.name.size());
    // A character of a UTF-8 name is never cut in two.
    while (kept > 0 && kept < to.name.size() && (uchar(to.name[kept]) & 0xC0) == 0x80)
        --kept;
    return to.folderPath + "/." + to.name.first(kept) + ending;
}

// A file being copied under a hidden name beside its target; removed unless it was published.
class HiddenCopy
{
public:
    explicit HiddenCopy(const Destination &to)
        : m_path(hiddenPath(to))
        , m_fd(::mkostemp(m_path.data(), O_CLOEXEC))
    {
    }
    HiddenCopy(const HiddenCopy &) = delete;
    HiddenCopy &operator=(const HiddenCopy &) = delete;
    ~HiddenCopy()
    {
        if (!m_published)
            ::unlink(m_path.constData());
    }

    [[nodiscard]] int fd() const { return m_fd.get(); }
    void close() { m_fd.closeReportingErrors(); }

    // Both ways refuse to replace anything under the target's name.
    CopyOutcome publishAs(const Destination &to)
    {
        if (const std::optional<CopyOutcome> renamed = renamedWithoutReplacing(m_path, to)) {
            m_published = *renamed == CopyOutcome::Made;
            return *renamed;
        }
        // After a link the hidden name is a second name of the target; the destructor drops it.
        if (linked(m_path, to, 0))
            return CopyOutcome::Made;
        return fileAlreadyThereOrFail(to);
    }

private:
    QByteArray m_path;
    Descriptor m_fd;
    bool m_published = false;
};

CopyOutcome copyUnderHiddenName(const OpenedFile &from, const Destination &to)
{
    HiddenCopy copy(to);
    writeCopy(from, copy.fd());
    copy.close();
    return copy.publishAs(to);
}

} // namespace

std::unique_ptr<OpenFile> LocalFileSystem::openForReading(const QString &path)
{
    return std::make_unique<PosixOpenFile>(openOrdinaryFile(path, O_RDONLY).fd, false);
}

std::unique_ptr<OpenFile> LocalFileSystem::openForWriting(const QString &path)
{
    return std::make_unique<PosixOpenFile>(openOrdinaryFile(path, O_RDWR).fd, true);
}

bool LocalFileSystem::isOrdinaryFile(const QString &path)
{
    struct stat status {};
    if (::stat(nativePath(path).constData(), &status) == 0)
        return S_ISREG(status.st_mode);
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
        return false;
    failWithErrno();
}

// Files here carry no hidden or system mark; a leading dot only keeps a name out of some listings.
bool LocalFileSystem::isOrdinaryFileInSight(const QString &path)
{
    return isOrdinaryFile(path);
}

bool LocalFileSystem::existsInAnyForm(const QString &path)
{
    struct stat status {};
    return ::stat(nativePath(path).constData(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

CopyOutcome LocalFileSystem::copy(const QString &source, const QString &target)
{
    const OpenedFile from = openOrdinaryFile(source, O_RDONLY);
    const Destination to(target);
    std::optional<CopyOutcome> outcome = copiedAsUnnamedFile(from, to);
    if (!outcome)
        outcome = copyUnderHiddenName(from, to);
    // Only a flushed folder keeps the backup's name through a power cut, not just its bytes.
    flushToDisk(to.folder.get());
    return *outcome;
}

QString pathTheSystemUses(const QString &path)
{
    return path;
}

QString describeSystemError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return describe(FileSystemError::NotFound);
    case EACCES:
    case EPERM:
        return describe(FileSystemError::AccessDenied);
    case EROFS:
        return describe(FileSystemError::WriteProtected);
    case EISDIR:
        return describe(FileSystemError::FolderInTheWay);
    case EEXIST:
        return describe(FileSystemError::NameTaken);
    case EIO:
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return describe(FileSystemError::DriveNotReady);
    case ENOSPC:
    case EDQUOT:
        return describe(FileSystemError::DiskFull);
    case EFBIG:
        return describe(FileSystemError::FileTooLarge);
    case EBUSY:
    case ETXTBSY:
        return describe(FileSystemError::InUse);
    case ENAMETOOLONG:
        return describe(FileSystemError::NameTooLong);
    case ELOOP:
        return describe(FileSystemError::TooManyLinks);
    case EMFILE:
    case ENFILE:
        return describe(FileSystemError::TooManyOpenFiles);
    default:
        return QStringLiteral("The file could not be used (%1).").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace savefile
