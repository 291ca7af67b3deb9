/*
 * Turns each kind of file-system failure into one fixed English sentence for the player, so that
 * the wording stays the same whichever system's error number led to it.
 */
#include "filesystemerror.h"

namespace files {

QString describe(FileSystemError error)
{
    // Without a default label, a compiler that warns of unhandled enumerators can point out a kind
    // added to the enum but given no sentence here.
    switch (error) {
    case FileSystemError::NotFound:
        return QStringLiteral("The file or folder was not found.");
    case FileSystemError::AccessDenied:
        return QStringLiteral("Access to the file was denied.");
    // Kept apart from AccessDenied: on POSIX, EROFS leads here, while EACCES and EPERM lead there.
    case FileSystemError::WriteProtected:
        return QStringLiteral("Access to the file was denied: the disk is write-protected.");
    case FileSystemError::FolderInTheWay:
        return QStringLiteral("A folder is in the way.");
    case FileSystemError::NameTaken:
        return QStringLiteral("Another file of that name is in the way.");
    case FileSystemError::NotOrdinaryFile:
        return QStringLiteral("This is not an ordinary file.");
    case FileSystemError::DriveNotReady:
        return QStringLiteral("The drive is not ready.");
    case FileSystemError::InputOutputError:
        return QStringLiteral("The drive failed to read or write the data (an input/output error).");
    case FileSystemError::DiskFull:
        return QStringLiteral("The disk is full.");
    case FileSystemError::FileTooLarge:
        return QStringLiteral("The file would grow too large for the disk.");
    case FileSystemError::InUse:
        return QStringLiteral("The file is in use by another program.");
    case FileSystemError::NameTooLong:
        return QStringLiteral("The file name is too long.");
    case FileSystemError::TooManyLinks:
        return QStringLiteral("The path has too many symbolic links.");
    case FileSystemError::TooManyOpenFiles:
        return QStringLiteral("Too many files are open.");
    }
    // Each enumerator returns above, so only a value cast from outside the enum could get here,
    // and that is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace files
