// The hold on a save for one change: an exclusive lock on one byte far past the end of any save,
// through a handle of its own. Windows' locks keep others' reads and writes out of the bytes they
// cover, so the byte is one that no reader of the save ever touches.

#include "localfilesystem.h"

#include "win32file_windows.h"

namespace files {

namespace {

OVERLAPPED lockedByte()
{
    OVERLAPPED position{};
    position.Offset = 0;
    position.OffsetHigh = 0x7FFFFFFF;
    return position;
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
        OVERLAPPED position = lockedByte();
        UnlockFileEx(m_handle.get(), 0, 1, 0, &position);
    }

private:
    Handle m_handle;
};

} // namespace

std::unique_ptr<FileLock> LocalFileSystem::tryToLock(const QString &path)
{
    Handle handle = openOrdinaryFile(path, GENERIC_READ);
    OVERLAPPED position = lockedByte();
    if (LockFileEx(handle.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &position))
        return std::make_unique<WindowsFileLock>(std::move(handle));
    if (GetLastError() == ERROR_LOCK_VIOLATION)
        return nullptr;
    failWithLastError();
}

} // namespace files
