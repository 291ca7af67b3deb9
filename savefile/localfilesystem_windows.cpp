#include "localfilesystem.h"

#include "failure.h"
#include "filesystemerror.h"
#include "win32path.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <winternl.h>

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

    void closeReportingErrors()
    {
        if (!CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)))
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
HANDLE openToLookAt(const QString &path)
{
    return CreateFileW(win32Path(path).c_str(), 0, shareWithEveryone, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The errors that say nothing at all stands under a name.
bool meansNothingThere(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

bool isFolder(const std::wstring &name)
{
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What Win32 reports when a file or a folder already bears a name that was to be made.
bool meansNameTaken(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// Why a move to `name` failed: a file that already bears the name is left as it is, hidden or not,
// while a folder or a link under the name, or any other error, is a failure.
CopyOutcome fileAlreadyThereOrFail(const std::wstring &name)
{
    const DWORD error = GetLastError();
    if (!meansNameTaken(error))
        failWith(error);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Failure(describe(FileSystemError::FolderInTheWay));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        failWith(error);
    return CopyOutcome::FileAlreadyThere;
}

// Yes for a file on a disk, no for a device, a pipe or the like.
bool isOnDisk(HANDLE handle)
{
    // A type the system does not know is no failure unless it says so.
    SetLastError(ERROR_SUCCESS);
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS)
        failWithLastError();
    return type == FILE_TYPE_DISK;
}

// The attributes of the ordinary file that a name leads to, through links; empty where it leads
// to no file at all, or to a folder or a device. A link that leads round in a circle leads to no file.
std::optional<DWORD> ordinaryFileAttributes(const QString &path)
{
    const HANDLE opened = openToLookAt(path);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (meansNothingThere(error) || error == ERROR_CANT_RESOLVE_FILENAME)
            return std::nullopt;
        failWith(error);
    }
    const Handle file(opened);
    if (!isOnDisk(file.get()))
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information))
        failWithLastError();
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return std::nullopt;
    return information.dwFileAttributes;
}

Handle openOrdinaryFile(const QString &path, DWORD access)
{
    const std::wstring name = win32Path(path);
    if (isFolder(name))
        throw Failure(describe(FileSystemError::FolderInTheWay));
    Handle handle(CreateFileW(name.c_str(), access, shareWithEveryone, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!isOnDisk(handle.get()))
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

    // Past the end ReadFile reads nothing, or reports the end, and leaves the 0 in place.
    quint8 readByte() override
    {
        quint8 value = 0;
        DWORD count = 0;
        OVERLAPPED position = at(m_offset);
        if (!ReadFile(m_handle.get(), &value, 1, &count, &position) && GetLastError() != ERROR_HANDLE_EOF)
            failWithLastError();
        return value;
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

void copyContents(HANDLE from, HANDLE to)
{
    char buffer[64 * 1024];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &count, nullptr))
            failWithLastError();
        if (count == 0)
            return;
        DWORD written = 0;
        if (!WriteFile(to, buffer, count, &written, nullptr))
            failWithLastError();
        if (written != count)
            failWith(ERROR_DISK_FULL);
    }
}

// Marks a file to be deleted once its last handle is closed, or takes the mark off again; the
// system keeps the mark even when the program dies. On a failure GetLastError() says why.
bool markForDeletion(HANDLE file, bool deleteOnClose)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Times of zero leave the file's times as they are.
bool setAttributes(HANDLE file, DWORD attributes)
{
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// Gives an open file a new name, refusing whatever stands under it. On a failure GetLastError()
// says why, or says nothing, as under Wine, which sets no error when it refuses.
bool renameWithoutReplacing(HANDLE file, const std::wstring &name)
{
    // The name, with its terminating zero, runs on past the end of the structure.
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto *const rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    std::copy_n(name.c_str(), name.size() + 1, rename->FileName);
    SetLastError(ERROR_SUCCESS);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(buffer.size()));
}

// Gives an open file a second name, refusing whatever stands under it. On a failure GetLastError()
// says why. Win32 has no call that links through a handle: NT's own takes the name in NT's form.
bool linkWithoutReplacing(HANDLE file, const std::wstring &name)
{
    UNICODE_STRING ntName{};
    if (!RtlDosPathNameToNtPathName_U(name.c_str(), &ntName, nullptr, nullptr)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // The name runs on past the end of the structure.
    std::vector<std::byte> buffer(sizeof(FILE_LINK_INFORMATION) + ntName.Length);
    auto *const link = reinterpret_cast<FILE_LINK_INFORMATION *>(buffer.data());
    link->ReplaceIfExists = FALSE;
    link->RootDirectory = nullptr;
    link->FileNameLength = ntName.Length;
    std::copy_n(ntName.Buffer, ntName.Length / sizeof(wchar_t), link->FileName);
    RtlFreeUnicodeString(&ntName);
    IO_STATUS_BLOCK status{};
    const NTSTATUS result =
        NtSetInformationFile(file, &status, link, ULONG(buffer.size()), FileLinkInformation);
    if (result < 0)
        SetLastError(RtlNtStatusToDosError(result));
    return result >= 0;
}

// Windows' file systems take names of up to 255 UTF-16 units; Wine keeps them on Linux as up to
// 255 bytes of UTF-8, which are never fewer, so the cut counts those.
constexpr qsizetype longestName = 255;

// The target's name with a unique ending, in its folder. The name is cut short where the whole
// would pass the longest name, so that every backup's name that fits leaves room for the copy.
QString interimName(const QString &target)
{
    const QString ending = u'.' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const QString name = QFileInfo(target).fileName();
    qsizetype kept = name.size();
    // Half of a pair of UTF-16 units is no character.
    while (kept > 0
           && (name.first(kept).toUtf8().size() + ending.size() > longestName || name[kept - 1].isHighSurrogate()))
        --kept;
    return target.first(target.size() - name.size()) + name.first(kept) + ending;
}

// A copy being made beside its target under an interim name, hidden while it is written, which the
// system deletes when its handle closes, even when the editor dies: the contents stay only under a
// second name, the final one, given through the handle once they are complete.
class LinkedCopy
{
public:
    explicit LinkedCopy(const QString &target)
        : m_handle(CreateFileW(win32Path(interimName(target)).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                               CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                               nullptr))
    {
    }

    [[nodiscard]] HANDLE handle() const { return m_handle.get(); }

    // As InterimCopy::publishAs(); empty where the file system keeps no second name for a file
    // (FAT) or will not give this one its attributes or the name.
    std::optional<CopyOutcome> publishAs(const QString &target, DWORD attributes)
    {
        if (!FlushFileBuffers(m_handle.get()))
            failWithLastError();
        const std::wstring name = win32Path(target);
        // Windows may refuse to delete a read-only file, so the read-only mark comes only once the
        // interim name is gone; a copy that dies before then is complete all the same.
        const DWORD readOnly = attributes & FILE_ATTRIBUTE_READONLY;
        if (!setAttributes(m_handle.get(), attributes & ~readOnly) || !linkWithoutReplacing(m_handle.get(), name)) {
            const DWORD error = GetLastError();
            if (meansNameTaken(error))
                return fileAlreadyThereOrFail(name);
            return std::nullopt;
        }
        // The flush writes the new name to the disk; the close takes the interim one away.
        if (!FlushFileBuffers(m_handle.get()))
            failWithLastError();
        m_handle.closeReportingErrors();
        if (readOnly && !SetFileAttributesW(name.c_str(), attributes))
            failWithLastError();
        return CopyOutcome::Made;
    }

private:
    Handle m_handle;
};

// The way where there are no second names: a copy being made beside its target under an interim
// name, hidden while it is written. It is marked for deletion from the start, so that the system
// removes it even when the editor dies before it is complete; where the file system keeps no such
// mark, the destructor deletes it.
class InterimCopy
{
public:
    explicit InterimCopy(const QString &target)
        : m_name(win32Path(interimName(target)))
        , m_handle(CreateFileW(m_name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr))
        , m_markedForDeletion(markForDeletion(m_handle.get(), true))
    {
    }
    InterimCopy(const InterimCopy &) = delete;
    InterimCopy &operator=(const InterimCopy &) = delete;
    ~InterimCopy()
    {
        if (m_published)
            return;
        m_handle.closeQuietly();
        if (m_markedForDeletion)
            return;
        // A read-only mark would keep the copy from being deleted.
        SetFileAttributesW(m_name.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(m_name.c_str());
    }

    [[nodiscard]] HANDLE handle() const { return m_handle.get(); }

    // The copy only counts once its bytes are on the disk; CopyFileW would leave them in the cache.
    // It gets its final attributes before its final name, so that the name never stands for a
    // hidden file that the existence query takes for none.
    CopyOutcome publishAs(const QString &target, DWORD attributes)
    {
        if (!FlushFileBuffers(m_handle.get()))
            failWithLastError();
        const std::wstring name = win32Path(target);
        if (m_markedForDeletion) {
            if (const std::optional<CopyOutcome> outcome = publishMarked(name, attributes))
                return *outcome;
        }
        m_handle.closeReportingErrors();
        if (!SetFileAttributesW(m_name.c_str(), attributes))
            failWithLastError();
        // A move without the replace flag refuses whatever stands under the target's name.
        if (!MoveFileExW(m_name.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH))
            return fileAlreadyThereOrFail(name);
        m_published = true;
        return CopyOutcome::Made;
    }

private:
    // Named while still marked, so that the editor dying at any moment leaves either the complete
    // copy under its final name or nothing. Empty where the system will not give a file marked
    // for deletion its attributes or its name: the mark is then taken off, and the copy is
    // finished as where there are no marks.
    std::optional<CopyOutcome> publishMarked(const std::wstring &name, DWORD attributes)
    {
        if (!setAttributes(m_handle.get(), attributes) || !renameWithoutReplacing(m_handle.get(), name)) {
            const DWORD error = GetLastError();
            if (meansNameTaken(error))
                return fileAlreadyThereOrFail(name);
            if (!markForDeletion(m_handle.get(), false))
                failWithLastError();
            m_markedForDeletion = false;
            return std::nullopt;
        }
        // Until the mark is off, closing the handle deletes the copy under its final name too.
        if (!markForDeletion(m_handle.get(), false))
            failWithLastError();
        m_published = true;
        // The flush writes the copy's new name to the disk, as a move through the cache would not.
        if (!FlushFileBuffers(m_handle.get()))
            failWithLastError();
        m_handle.closeReportingErrors();
        return CopyOutcome::Made;
    }

    std::wstring m_name;
    Handle m_handle;
    bool m_markedForDeletion;
    bool m_published = false;
};

} // namespace

std::unique_ptr<OpenFile> LocalFileSystem::openForReading(const QString &path)
{
    return std::make_unique<WindowsOpenFile>(openOrdinaryFile(path, GENERIC_READ), false);
}

std::unique_ptr<OpenFile> LocalFileSystem::openForWriting(const QString &path)
{
    return std::make_unique<WindowsOpenFile>(openOrdinaryFile(path, GENERIC_READ | GENERIC_WRITE), true);
}

bool LocalFileSystem::isOrdinaryFile(const QString &path)
{
    return ordinaryFileAttributes(path).has_value();
}

// Hidden and system files count as absent, as Explorer does not show them either.
bool LocalFileSystem::isOrdinaryFileInSight(const QString &path)
{
    const std::optional<DWORD> attributes = ordinaryFileAttributes(path);
    return attributes && (*attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// Device names such as NUL stand in every folder, where Qt sees nothing; the look opens whatever
// the name stands for without touching it.
bool LocalFileSystem::existsInAnyForm(const QString &path)
{
    const HANDLE opened = openToLookAt(path);
    if (opened == INVALID_HANDLE_VALUE)
        return !meansNothingThere(GetLastError());
    CloseHandle(opened);
    return true;
}

CopyOutcome LocalFileSystem::copy(const QString &source, const QString &target)
{
    const Handle from = openOrdinaryFile(source, GENERIC_READ);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(from.get(), &information))
        failWithLastError();
    // The backup keeps the save's read-only mark, as the Linux copy keeps its mode.
    const DWORD attributes = FILE_ATTRIBUTE_ARCHIVE | (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    {
        LinkedCopy copy(target);
        copyContents(from.get(), copy.handle());
        if (const std::optional<CopyOutcome> outcome = copy.publishAs(target, attributes))
            return *outcome;
    }
    // Made again from the start the other way, the linked copy being gone with its handle.
    if (!SetFilePointerEx(from.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        failWithLastError();
    InterimCopy copy(target);
    copyContents(from.get(), copy.handle());
    return copy.publishAs(target, attributes);
}

// As Win32 makes a path whole: the dots and blanks that end its last name go, except behind
// \\?\, which Win32 hands on as it is, and where nothing of the name would be left.
QString pathTheSystemUses(const QString &path)
{
    if (QDir::toNativeSeparators(path).startsWith(uR"(\\?\)"))
        return path;
    qsizetype end = path.size();
    while (end > 0 && (path[end - 1] == u'.' || path[end - 1] == u' '))
        --end;
    if (end == 0 || path[end - 1] == u'/' || path[end - 1] == u'\\')
        return path;
    return path.first(end);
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
    case ERROR_CANT_RESOLVE_FILENAME:
        return describe(FileSystemError::TooManyLinks);
    case ERROR_TOO_MANY_OPEN_FILES:
        return describe(FileSystemError::TooManyOpenFiles);
    default:
        return QStringLiteral("The file could not be used (error %1).").arg(error);
    }
}

} // namespace savefile
