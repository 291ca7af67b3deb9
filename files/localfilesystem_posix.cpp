// The save opened for access to its bytes, the queries, and the player's words for the system's
// errors. The copy is in a file of its own.

#include "localfilesystem.h"

#include "filesystemerror.h"
#include "posixfile_posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace files {

namespace {

class PosixOpenFile final : public OpenFile
{
public:
    explicit PosixOpenFile(Descriptor fd)
        : m_fd(std::move(fd))
    {
    }

    // A regular file reads short only at its end; pread leaves the zeros in place past it.
    QByteArray readAt(qint64 offset, qsizetype length) override
    {
        QByteArray bytes(length, '\0');
        ssize_t count = 0;
        do {
            count = ::pread(m_fd.get(), bytes.data(), std::size_t(length), off_t(offset));
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            failWithErrno();
        return bytes;
    }

    // One call, so that a kill or a reader finds the bytes either all old or all new.
    void writeAt(qint64 offset, const QByteArray &bytes) override
    {
        m_changed = true;
        ssize_t count = 0;
        do {
            count = ::pwrite(m_fd.get(), bytes.constData(), std::size_t(bytes.size()), off_t(offset));
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            failWithErrno();
        if (count != bytes.size())
            failWith(ENOSPC);
    }

    qint64 size() override
    {
        struct stat status {};
        if (::fstat(m_fd.get(), &status) != 0)
            failWithErrno();
        return status.st_size;
    }

    void resize(qint64 length) override
    {
        m_changed = true;
        int result = 0;
        do {
            result = ::ftruncate(m_fd.get(), length);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            failWithErrno();
    }

    void close() override
    {
        // The save only counts once its bytes are on the disk, not merely in the cache; a handle
        // that changed nothing has nothing to wait for.
        if (m_changed)
            flushToDisk(m_fd.get());
        m_fd.closeReportingErrors();
    }

private:
    Descriptor m_fd;
    bool m_changed = false;
};

} // namespace

std::unique_ptr<OpenFile> LocalFileSystem::openForReading(const QString &path)
{
    return std::make_unique<PosixOpenFile>(openOrdinaryFile(path, O_RDONLY).fd);
}

std::unique_ptr<OpenFile> LocalFileSystem::openForWriting(const QString &path)
{
    return std::make_unique<PosixOpenFile>(openOrdinaryFile(path, O_RDWR).fd);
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

namespace {

// The file a name leads to, through links; empty where it leads to nothing, as a link that leads
// round in a circle does.
std::optional<struct stat> statusOf(const QString &path)
{
    struct stat status {};
    if (::stat(nativePath(path).constData(), &status) == 0)
        return status;
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
        return std::nullopt;
    failWithErrno();
}

} // namespace

// A file is its device and inode, whatever name leads to it.
bool LocalFileSystem::isSameFile(const QString &path, const QString &otherPath)
{
    const std::optional<struct stat> file = statusOf(path);
    const std::optional<struct stat> other = file ? statusOf(otherPath) : std::nullopt;
    return other && file->st_dev == other->st_dev && file->st_ino == other->st_ino;
}

QString pathTheSystemUses(const QString &path)
{
    return path;
}

Qt::CaseSensitivity fileNameCase()
{
    return Qt::CaseSensitive;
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
        return describe(FileSystemError::InputOutputError);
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

} // namespace files
