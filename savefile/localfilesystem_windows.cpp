#include "localfilesystem.h"

#include "failure.h"
#include "filesystemerror.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <string>
#include <utility>

#include <windows.h>

namespace savefile {

namespace {

[[noreturn]] void failWith(DWORD error)
{
    throw Failure(describeSystemError(int(error)));
}

[[noreturn]] void failWithLastError()
{
    failWith(GetLastError());
}

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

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
    ~Handle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }

    [[nodiscard]] HANDLE get() const { return m_handle; }

    void closeReportingErrors()
    {
        if (!CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)))
            failWithLastError();
    }

private:
    HANDLE m_handle;
};

Handle openOrdinaryFile(const QString &path, DWORD access)
{
    const std::wstring name = nativePath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Failure(describe(FileSystemError::FolderInTheWay));
    // Other programs may go on reading the save while the editor has it open.
    Handle handle(CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (GetFileType(handle.get()) != FILE_TYPE_DISK)
        throw Failure(describe(FileSystemError::NotOrdinaryFile));
    return handle;
}

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED position{};
    position.Offset = DWORD(quint64(offset) & 0xFFFFFFFFU);
    position.OffsetHigh = DWORD(quint64(offset) >> 32);
    return position;
}

class WindowsOpenFile final : public OpenFile
{
public:
    WindowsOpenFile(Handle handle, bool writing)
        : m_handle(std::move(handle))
        , m_writing(writing)
    {
    }

    void seek(qint64 offset) override { m_offset = offset; }

    void readByte(quint8 &byte) override
    {
        quint8 value = 0;
        DWORD count = 0;
        OVERLAPPED position = at(m_offset);
        if (!ReadFile(m_handle.get(), &value, 1, &count, &position)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                return;
            failWithLastError();
        }
        if (count == 1)
            byte = value;
    }

    void writeByte(quint8 value) override
    {
        DWORD count = 0;
        OVERLAPPED position = at(m_offset);
        if (!WriteFile(m_handle.get(), &value, 1, &count, &position))
            failWithLastError();
        if (count != 1)
            failWith(ERROR_DISK_FULL);
    }

    void close() override
    {
        // The save only counts once its bytes are on the disk, not merely in the cache.
        if (m_writing && !FlushFileBuffers(m_handle.get()))
            failWithLastError();
        m_handle.closeReportingErrors();
    }

private:
    Handle m_handle;
    bool m_writing;
    qint64 m_offset = 0;
};

} // namespace

std::unique_ptr<OpenFile> LocalFileSystem::openForReading(const QString &path)
{
    return std::make_unique<WindowsOpenFile>(openOrdinaryFile(path, GENERIC_READ), false);
}

std::unique_ptr<OpenFile> LocalFileSystem::openForWriting(const QString &path)
{
    return std::make_unique<WindowsOpenFile>(openOrdinaryFile(path, GENERIC_WRITE), true);
}

// Hidden and system files count as absent, as Explorer does not show them either.
bool LocalFileSystem::isOrdinaryFile(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
            return false;
        failWith(error);
    }
    constexpr DWORD notOrdinary =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return (attributes & notOrdinary) == 0;
}

void LocalFileSystem::copy(const QString &source, const QString &target)
{
    // Copied under a hidden name first, then renamed: a rename without the replace flag refuses
    // whatever already stands under the target's name, so the target is complete or absent.
    const QFileInfo targetInfo(target);
    const std::wstring temporary = nativePath(targetInfo.path() + QStringLiteral("/.") + targetInfo.fileName() + u'.'
                                              + QUuid::createUuid().toString(QUuid::Id128));
    if (!CopyFileW(nativePath(source).c_str(), temporary.c_str(), TRUE))
        failWithLastError();
    if (!MoveFileExW(temporary.c_str(), nativePath(target).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        if ((error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) && targetInfo.isDir())
            throw Failure(describe(FileSystemError::FolderInTheWay));
        failWith(error);
    }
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
    case ERROR_GEN_FAILURE:
    case ERROR_CRC:
    case ERROR_DEV_NOT_EXIST:
        return describe(FileSystemError::DriveNotReady);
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
    case ERROR_TOO_MANY_OPEN_FILES:
        return describe(FileSystemError::TooManyOpenFiles);
    default:
        return QStringLiteral("The file could not be used (error %1).").arg(error);
    }
}

} // namespace savefile
