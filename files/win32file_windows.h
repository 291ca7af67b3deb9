#pragma once

// What the Windows file code shares: the failures, the handle, and the checks of a name.

#include <QString>

#include <optional>
#include <string>
#include <utility>

#include <windows.h>

namespace files {

[[noreturn]] void failWith(DWORD error);
[[noreturn]] void failWithLastError();

// Owns a file handle; closes it quietly on the paths that end in a failure.
class Handle
{
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            failWithLastError();
    }
    Handle(Handle &&other) noexcept
        : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE))
    {
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle &operator=(Handle &&) = delete;
    ~Handle() { closeQuietly(); }

    [[nodiscard]] HANDLE get() const { return m_handle; }

    void closeQuietly()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

    // False, with GetLastError() saying why, where closing reported an error.
    [[nodiscard]] bool close() { return CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)); }

    void closeReportingErrors()
    {
        if (!close())
            failWithLastError();
    }

private:
    HANDLE m_handle;
};

// As on Linux, the editor keeps no other program out of a file it has open: only another
// program's own share mode can refuse the editor, and that reads "in use".
constexpr DWORD shareWithEveryone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opened for no access at all, a name leads through links to the file itself, a folder or a device
// opens as what it is, and no share mode of another program refuses the look. Invalid where the
// name cannot be opened; GetLastError() then says why.
[[nodiscard]] HANDLE openToLookAt(const QString &path);

// The errors that say nothing at all stands under a name.
[[nodiscard]] bool meansNothingThere(DWORD error);

// What Win32 reports when a file or a folder already bears a name that was to be made.
[[nodiscard]] bool meansNameTaken(DWORD error);

// The place of `offset` as a call at an offset, ReadFile, WriteFile or LockFileEx, takes it.
[[nodiscard]] OVERLAPPED overlappedAt(quint64 offset);

// Yes for a file on a disk, no for a device, a pipe or the like.
[[nodiscard]] bool isOnDisk(HANDLE handle);

// An ordinary file opened for `access`; a folder, a device or the like is a failure.
[[nodiscard]] Handle openOrdinaryFile(const QString &path, DWORD access);

// Times of zero leave the file's times as they are.
[[nodiscard]] bool setAttributes(HANDLE file, DWORD attributes);

} // namespace files
