// What the POSIX file code shares, and the player's words for the system's errors.

#include "posixfile_posix.h"

#include "failure.h"
#include "filesystemerror.h"
#include "localfilesystem.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace files {

void failWith(int error)
{
    throw Failure(describeSystemError(error));
}

void failWithErrno()
{
    failWith(errno);
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

void Descriptor::closeReportingErrors()
{
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        failWithErrno();
}

void flushToDisk(int fd)
{
    if (::fsync(fd) != 0 && errno != EINVAL)
        failWithErrno();
}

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

} // namespace files
