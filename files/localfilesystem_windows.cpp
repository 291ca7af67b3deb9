// The player's words for the errors of Win32's file calls. The file system's calls themselves are
// in files of their own: the open file, the queries, and the copy with each way of naming it.

#include "localfilesystem.h"

#include "filesystemerror.h"

#include <windows.h>

namespace files {

Qt::CaseSensitivity fileNameCase()
{
    return Qt::CaseInsensitive;
}

QString describeSystemError(int error)
{
    switch (DWORD(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return describe(FileSystemError::NotFound);
    case ERROR_ACCESS_DENIED:
        return describe(FileSystemError::AccessDenied);
    case ERROR_WRITE_PROTECT:
        return describe(FileSystemError::WriteProtected);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return describe(FileSystemError::NameTaken);
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
        return describe(FileSystemError::DriveNotReady);
    case ERROR_GEN_FAILURE:
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
        return describe(FileSystemError::InputOutputError);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return describe(FileSystemError::DiskFull);
    case ERROR_FILE_TOO_LARGE:
        return describe(FileSystemError::FileTooLarge);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return describe(FileSystemError::InUse);
    case ERROR_FILENAME_EXCED_RANGE:
        return describe(FileSystemError::NameTooLong);
    case ERROR_CANT_RESOLVE_FILENAME:
        return describe(FileSystemError::TooManyLinks);
    case ERROR_TOO_MANY_OPEN_FILES:
        return describe(FileSystemError::TooManyOpenFiles);
    default:
        return QStringLiteral("The file could not be used (error %1).").arg(error);
    }
}

} // namespace files
