// The hold on a save for one change: a write lock on one byte far past the end of any save, taken
// through a descriptor of its own. An open file description's lock stays while the change's own
// opens and closes of the save come and go; it is the byte-range kind that network drives pass on
// and that Wine makes Windows' locks of, so the Windows build under Wine and this one see each other.

#include "localfilesystem.h"

#include "posixfile_posix.h"

#include <cerrno>
#include <fcntl.h>

namespace files {

namespace {

// A file system that keeps no locks, as some network and FUSE ones, still takes the change, as it
// did before there was a lock: only changes through it go unguarded.
bool meansNoLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

class PosixFileLock final : public FileLock
{
public:
    explicit PosixFileLock(Descriptor fd)
        : m_fd(std::move(fd))
    {
    }

    bool tryToLock() override
    {
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = off_t(changeLockByte);
        byte.l_len = 1;
        int result = 0;
        do {
            result = ::fcntl(m_fd.get(), F_OFD_SETLK, &byte);
        } while (result != 0 && errno == EINTR);
        if (result == 0 || meansNoLocksHere(errno))
            return true;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        failWithErrno();
    }

private:
    // Closing it releases the lock.
    Descriptor m_fd;
};

} // namespace

// Read and write: a write lock needs a descriptor that may write, on NFS as elsewhere.
std::unique_ptr<FileLock> LocalFileSystem::openToLock(const QString &path)
{
    return std::make_unique<PosixFileLock>(openOrdinaryFile(path, O_RDWR).fd);
}

} // namespace files
