/*
 * Opens files through Win32 and turns its error codes into exceptions that carry the player's
 * words. An ordinary file is refused by the spelling of its name first, then as a folder, then by
 * the type of the handle it opened. The last error is read only when a failure is raised, so no
 * other system call may come between the failed call and that point.
 */
#include "win32file_windows.h"

#include "failure.h"
#include "filesystemerror.h"
#include "localfilesystem.h"
#include "win32path.h"

namespace files {

namespace {

bool isFolder(const std::wstring &name)
{
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

void failWith(DWORD error)
{
    throw Failure(describeSystemError(int(error)));
}

void failWithLastError()
{
    failWith(GetLastError());
}

HANDLE openToLookAt(const QString &path)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW refuses folders. The handle is a raw one,
    // which the caller must close.
    return CreateFileW(win32Path(path).c_str(), 0, shareWithEveryone, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool meansNothingThere(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

bool meansNameTaken(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

OVERLAPPED overlappedAt(quint64 offset)
{
    // The offset goes in as two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED position{};
    position.Offset = DWORD(offset & 0xFFFFFFFFU);
    position.OffsetHigh = DWORD(offset >> 32);
    return position;
}

bool isOnDisk(HANDLE handle)
{
    // A type the system does not know is no failure unless it says so.
    SetLastError(ERROR_SUCCESS);
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS)
        failWithLastError();
    return type == FILE_TYPE_DISK;
}

Handle openOrdinaryFile(const QString &path, DWORD access)
{
    if (namesDeviceOrStream(path))
        throw Failure(describe(FileSystemError::NotOrdinaryFile));
    const std::wstring name = win32Path(path);
    // Asked before the open, since CreateFileW as called below reports a folder as access denied,
    // which would hide the real reason.
    if (isFolder(name))
        throw Failure(describe(FileSystemError::FolderInTheWay));
    Handle handle(CreateFileW(name.c_str(), access, shareWithEveryone, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    // A throw from here on closes the file through the destructor of `handle`.
    if (!isOnDisk(handle.get()))
        throw Failure(describe(FileSystemError::NotOrdinaryFile));
    return handle;
}

bool setAttributes(HANDLE file, DWORD attributes)
{
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

} // namespace files
