#pragma once

#include <QString>

namespace files {

/// The kinds of file-system failure a player is told apart, whatever the operating system.
enum class FileSystemError {
    NotFound,
    AccessDenied,
    WriteProtected,
    FolderInTheWay,
    NameTaken,
    NotOrdinaryFile,
    DriveNotReady,
    InputOutputError,
    DiskFull,
    FileTooLarge,
    InUse,
    NameTooLong,
    TooManyLinks,
    TooManyOpenFiles,
};

[[nodiscard]] QString describe(FileSystemError error);

} // namespace files
