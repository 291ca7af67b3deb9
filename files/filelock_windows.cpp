// The hold on a save for one change: an exclusive lock on one byte far past the end of any save,
// through a handle of its own. Windows' locks keep others' reads and writes out of the bytes they
// cover, so the byte is one that no reader of the save ever touches. Linux's build locks the same
// byte, and Wine makes this lock of the same kind, so the two see each other.

#include "localfilesystem.h"

#include "win32file_windows.h"

namespace files {

namespace {

// A drive that keeps no locks still takes the change, as on Linux: only changes through it go
// unguarded.
bool meansNoLocksHere(DWORD error)
{
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

class WindowsFileLock final : public FileLock
{
public:
    explicit WindowsFileLock(Handle handle)
        : m_handle(std::move(handle))
    {
    }
    WindowsFileLock(const WindowsFileLock &) = delete;
    WindowsFileLock &operator=(const WindowsFileLock &) = delete;
    // The system frees a closed handle's locks only when it gets round to it; the next change
    // should not wait for that.
    ~WindowsFileLock() override
    {
        if (!m_locked)
            return;
        OVERLAPPED position = overlappedAt(changeLockByte);
        UnlockFileEx(m_handle.get(), 0, 1, 0, &position);
    }

    bool tryToLock() override
    {
        OVERLAPPED position = overlappedAt(changeLockByte);
        if (LockFileEx(m_handle.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &position)) {
            m_locked = true;
            return true;
        }
        const DWORD error = GetLastError();
        if (meansNoLocksHere(error))
            return true;
        if (error == ERROR_LOCK_VIOLATION)
            return false;
        failWith(error);
    }

private:
    Handle m_handle;
    bool m_locked = false;
};

} // namespace

// Read and write, as on Linux: under Wine a lock through a handle that may only read becomes a
// read lock.
std::unique_ptr<FileLock> LocalFileSystem::openToLock(const QString &path)
{
    return std::make_unique<WindowsFileLock>(openOrdinaryFile(path, GENERIC_READ | GENERIC_WRITE));
}

} // namespace files
