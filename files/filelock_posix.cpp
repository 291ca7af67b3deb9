// The hold on a save for one change: flock on a descriptor of its own, so that the change's own
// opens and closes of the save never drop it.

#include "localfilesystem.h"

#include "posixfile_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace files {

namespace {

class PosixFileLock final : public FileLock
{
public:
    explicit PosixFileLock(Descriptor fd)
        : m_fd(std::move(fd))
    {
    }

private:
    Descriptor m_fd;
};

// A file system that keeps no locks, as some network and FUSE ones, still takes the change, as it
// did before there was a lock: only changes through it go unguarded.
bool meansNoLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

} // namespace

std::unique_ptr<FileLock> LocalFileSystem::tryToLock(const QString &path)
{
    OpenedFile file = openOrdinaryFile(path, O_RDONLY);
    int result = 0;
    do {
        result = ::flock(file.fd.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno == EWOULDBLOCK)
        return nullptr;
    if (result != 0 && !meansNoLocksHere(errno))
        failWithErrno();
    return std::make_unique<PosixFileLock>(std::move(file.fd));
}

} // namespace files
