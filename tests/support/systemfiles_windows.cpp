/*
 * Gives the file-system tests their Windows means of making links, marks, held files and failures,
 * through Win32 calls. Where Windows and Wine may differ, as with symbolic links, the read-only
 * mark and range locks, the code tries the thing out and turns the outcome into a reason to skip.
 * Failures of hard links, renames, deletion marks and locks are made in this process by a
 * win32calls::CallWatch that lives while the work runs. runTraced() and withFailingWrites() end
 * the program, so a test must ask whyNot() before it calls them.
 */
#include "systemfiles.h"

#include "win32calls.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include <windows.h>

namespace systemfiles {

using files::FileSystemError;

namespace {

// The pointer from c_str() on a result used in place is good until the end of that full
// expression, which covers the call it is passed to.
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// SetFileAttributesW replaces the whole set of marks, so the present ones are read first and one
// bit is changed among them: hidden (2) added to read-only (1) gives 3.
bool setAttribute(const QString &path, DWORD attribute, bool set)
{
    const std::wstring name = nativePath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so it must be ruled out before it is combined
    // with anything.
    return attributes != INVALID_FILE_ATTRIBUTES
        && SetFileAttributesW(name.c_str(), set ? attributes | attribute : attributes & ~attribute);
}

// A file's one permission bit of its own is the read-only mark. As Qt reports it, too, a file is
// readable by everyone and, unless marked read-only, writable by everyone its access list lets in.
constexpr int readOnlyBits = 0444;
constexpr int writableBits = 0666;

// Owns a handle that holdOpen() has already found valid; closing it ends what its share mode kept
// out. A copy would close the same handle twice.
class WindowsHeldFile final : public HeldFile
{
public:
    explicit WindowsHeldFile(HANDLE handle)
        : m_handle(handle)
    {
    }
    WindowsHeldFile(const WindowsHeldFile &) = delete;
    WindowsHeldFile &operator=(const WindowsHeldFile &) = delete;
    ~WindowsHeldFile() override { CloseHandle(m_handle); }

private:
    HANDLE m_handle;
};

// Never creates a file, and reports failure as INVALID_HANDLE_VALUE, not null. `sharing` is what
// others may do while the handle is open, and it must also suit those who have the file open
// already: with 0, any earlier reader or writer makes this call fail.
HANDLE openShared(const QString &path, DWORD access, DWORD sharing)
{
    return CreateFileW(nativePath(path).c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Windows wants a privilege or developer mode; Wine's CreateSymbolicLinkW reports success and
// makes nothing.
QString whyNoSymbolicLinks()
{
    // The trial link lies in a temporary folder of its own and points at that folder.
    const QTemporaryDir dir;
    if (!makeSymbolicLink(dir.path(), dir.filePath(QStringLiteral("link"))))
        return QStringLiteral("This system makes no symbolic links here: Windows lets only administrators "
                              "and developer mode make them, and Wine makes none");
    return {};
}

// Wine keeps the read-only mark as Unix permissions, and those bind no root user.
QString whyReadOnlyIsNotEnforced()
{
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("read-only"));
    // The handle that creates a file may write to it even when the file is born read-only; the
    // mark binds only later opens. Hence the second open below.
    const HANDLE made = CreateFileW(nativePath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_READONLY, nullptr);
    // Closed before the next open, because its sharing of 0 would refuse that one whatever the
    // mark does.
    CloseHandle(made);
    const HANDLE written = openShared(file, GENERIC_WRITE, 0);
    // Being refused is what the tests need, so a failed open means there is no reason to skip.
    if (written == INVALID_HANDLE_VALUE)
        return {};
    CloseHandle(written);
    SetFileAttributesW(nativePath(file).c_str(), FILE_ATTRIBUTE_NORMAL);
    return QStringLiteral("This user may write files marked read-only (as under Wine run by root)");
}

} // namespace

QString whyNot(Special special)
{
    switch (special) {
    case Special::SymbolicLinks: {
        // The probe makes files, so it runs once, when first asked for, and the answer is kept for
        // the process.
        static const QString why = whyNoSymbolicLinks();
        return why;
    }
    case Special::NamedPipes:
        return QStringLiteral("Named pipes on Windows live apart from the file system, so none bears a file's name");
    case Special::FileAttributes:
    case Special::ShareModes:
    case Special::UnnamedFiles:
        return {};
    case Special::PermissionBits:
        return QStringLiteral("Windows keeps the right to read in access lists, not permission bits");
    case Special::SystemCallTracing:
        return QStringLiteral("Windows has nothing like ptrace to stop a child before each of its system calls; "
                              "tst_win32faults ends the editor before each of its Win32 calls instead");
    case Special::FailingWrites:
        return QStringLiteral("Windows has no filter of a child's system calls to fail its writes with; "
                              "tst_win32faults fails each of the editor's Win32 calls instead");
    case Special::ReadOnlyFiles: {
        static const QString why = whyReadOnlyIsNotEnforced();
        return why;
    }
    }
    Q_UNREACHABLE();
}

bool makeSymbolicLink(const QString &target, const QString &link)
{
    // Windows fixes at creation whether a link leads to a file or to a folder, and a file link to
    // a folder cannot be entered. A target that does not exist gets a file link.
    const DWORD flags = QFileInfo(target).isDir() ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    if (!CreateSymbolicLinkW(nativePath(link).c_str(), nativePath(target).c_str(),
                             flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    // Wine reports success and makes nothing.
    const DWORD attributes = GetFileAttributesW(nativePath(link).c_str());
    // The attributes are those of the link itself, not of its target, so a real link shows as a
    // reparse point.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool makeHardLink(const QString &target, const QString &link)
{
    // The Win32 call takes the new name first and the existing file second, the reverse of this
    // function.
    return CreateHardLinkW(nativePath(link).c_str(), nativePath(target).c_str(), nullptr) != 0;
}

bool makeNamedPipe(const QString &)
{
    return false;
}

bool makeHidden(const QString &path)
{
    return setAttribute(path, FILE_ATTRIBUTE_HIDDEN, true);
}

bool makeSystemFile(const QString &path)
{
    return setAttribute(path, FILE_ATTRIBUTE_SYSTEM, true);
}

bool makeReadOnly(const QString &path)
{
    return setAttribute(path, FILE_ATTRIBUTE_READONLY, true);
}

bool setPermissionBits(const QString &path, int mode)
{
    // A mode that the mark cannot express is refused before the file is touched. Of the two left,
    // 0444 sets the mark and 0666 clears it.
    return whyNotPermissionBits(mode).isEmpty() && setAttribute(path, FILE_ATTRIBUTE_READONLY, mode == readOnlyBits);
}

int permissionBitsOf(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return -1;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? readOnlyBits : writableBits;
}

QString whyNotPermissionBits(int mode)
{
    // 0644 or 0600 would tell the owner from the others, which a single mark cannot do.
    if (mode == readOnlyBits || mode == writableBits)
        return {};
    return QStringLiteral("Windows keeps who may read and write in access lists; a file only says if it is read-only");
}

// No new file is marked read-only unless it is made so.
QString withFewestPermissionsForNewFiles(const std::function<QString()> &work)
{
    return work();
}

QString deviceIn(const QString &folder)
{
    // NUL is a reserved device name, so nothing has to be made in the folder first.
    return folder + QStringLiteral("/NUL");
}

// Wine reports a leading dot as the hidden mark, but Windows hides nothing by its name.
Sighting look(const QString &path)
{
    // One call gives both marks and size without opening the file for reading, so it also works on
    // a file that holdOpen() keeps from everyone.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(nativePath(path).c_str(), GetFileExInfoStandard, &data))
        return {};
    // The mark counts only for a name without a leading dot: slot1.sav marked hidden is out of
    // sight, while .slot1 is in sight with or without the mark.
    const bool hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && !QFileInfo(path).fileName().startsWith(u'.');
    // The high half is widened to 64 bits before the shift, or its bits would be lost: high 1 and
    // low 5 make 4294967301.
    return {true, !hidden, qint64(data.nFileSizeHigh) << 32 | data.nFileSizeLow};
}

std::unique_ptr<HeldFile> holdOpen(const QString &path, Denying denying)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    switch (denying) {
    case Denying::Everything:
        // With nothing shared, every other open for reading, writing or deleting fails until the
        // handle closes.
        handle = openShared(path, GENERIC_READ, 0);
        break;
    case Denying::Writing:
        // Others may read, but an open for writing or deleting fails. Asking only to read lets a
        // file marked read-only be held as well.
        handle = openShared(path, GENERIC_READ, FILE_SHARE_READ);
        break;
    case Denying::Nothing:
        // This holder may write, so an open by someone who does not share writing is still
        // refused.
        handle = openShared(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    return std::make_unique<WindowsHeldFile>(handle);
}

bool asOrdinaryUser(const std::function<bool()> &check)
{
    // The check runs in this process with the rights it already has, so what it changes in memory
    // stays.
    return check();
}

// Another program's lock on the rest of the file makes the copy's read of it fail.
struct CopyFailingPartWay::State
{
    // Holds the lock as well as the file, so it must stay open as long as copies are to fail.
    HANDLE locker = INVALID_HANDLE_VALUE;
    // Yes only once a trial read has really been stopped by the lock.
    bool binds = false;
};

CopyFailingPartWay::CopyFailingPartWay(const QString &source, qint64 bytes)
    : m_state(std::make_unique<State>())
{
    // Shares reading and writing so that the copy can still open the file; the failure has to come
    // in the middle of its reading, not at the open.
    m_state->locker = openShared(source, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    OVERLAPPED from{};
    // The lock starts here and runs on for MAXDWORD bytes, which may reach past the end of the
    // file. With `bytes` 100 in a 596-byte save, bytes 0 to 99 can be read and byte 100 cannot.
    from.Offset = DWORD(bytes);
    // If the lock is refused, `binds` stays false and whyNot() gives the reason to skip.
    if (!LockFileEx(m_state->locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, 0, &from))
        return;
    // A range lock belongs to the handle that took it, so a second handle is kept out even within
    // the same process, as the copy's will be.
    const HANDLE reader = openShared(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    char byte = 0;
    DWORD count = 0;
    // Reads the first locked byte. Only a lock violation proves the lock; another failure, such as
    // the end of the file, would say nothing about it.
    m_state->binds = !ReadFile(reader, &byte, 1, &count, &from) && GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(reader);
}

CopyFailingPartWay::~CopyFailingPartWay()
{
    // The lock goes with the handle that took it.
    CloseHandle(m_state->locker);
}

QString CopyFailingPartWay::whyNot() const
{
    if (m_state->binds)
        return {};
    return QStringLiteral("Nothing makes a copy stop half-way here: Wine enforces no byte-range locks");
}

QString CopyFailingPartWay::description() const
{
    // A locked range is reported as ERROR_LOCK_VIOLATION, which systemErrors() pairs with InUse.
    return files::describe(FileSystemError::InUse);
}

// As on a file system without hard links (FAT), where a copy cannot get its name as a second one.
void refuseHardLinks(win32calls::CallWatch &watch)
{
    // ERROR_INVALID_FUNCTION is how Windows reports a request that a file system does not support.
    // The failure is set on the caller's watch, which may add others to it.
    watch.failEveryCall(QStringLiteral("NtSetInformationFile-FileLinkInformation"), ERROR_INVALID_FUNCTION);
}

// As on a file system that keeps no mark for deletion nor hard links: the copy goes by its hidden
// name alone.
QString withoutUnnamedFiles(const std::function<QString()> &work)
{
    // The watch is set up before `work` runs and destroyed only after its result has been made, so
    // all of `work` falls within its life.
    win32calls::CallWatch watch;
    refuseHardLinks(watch);
    watch.failEveryCall(QStringLiteral("SetFileInformationByHandle-FileDispositionInfo"), ERROR_INVALID_FUNCTION);
    return work();
}

// As where the system has no hard links and will not name a file marked for deletion: the mark
// has to come off first.
QString withUnnamedFilesThatCannotBeNamed(const std::function<QString()> &work)
{
    win32calls::CallWatch watch;
    refuseHardLinks(watch);
    // Only the rename fails here. The deletion mark can still be set, unlike in
    // withoutUnnamedFiles(), so the copy gets as far as needing its name.
    watch.failEveryCall(QStringLiteral("SetFileInformationByHandle-FileRenameInfo"), ERROR_ACCESS_DENIED);
    return work();
}

int openFileCount()
{
    // Counts handles of every kind, such as events and threads, not just files, so only the
    // difference between two counts says something about files.
    DWORD count = 0;
    if (!GetProcessHandleCount(GetCurrentProcess(), &count))
        qFatal("GetProcessHandleCount failed with error %lu", GetLastError());
    return int(count);
}

bool runTraced(const std::function<void()> &, const std::function<bool(const SystemCall &)> &)
{
    // qFatal() does not return, so no answer is made up for a child that never ran.
    qFatal("%s", qPrintable(whyNot(Special::SystemCallTracing)));
}

QString withFailingWrites(int, bool, const std::function<QString()> &)
{
    qFatal("%s", qPrintable(whyNot(Special::FailingWrites)));
}

QList<SystemError> systemErrors()
{
    // The Win32 codes are long constants. They may stand in braces for an int because each is
    // known to fit when compiled; a value known only at run time would be refused as narrowing.
    return {
        {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, FileSystemError::NotFound},
        {"ERROR_PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND, FileSystemError::NotFound},
        {"ERROR_INVALID_DRIVE", ERROR_INVALID_DRIVE, FileSystemError::NotFound},
        {"ERROR_BAD_NETPATH", ERROR_BAD_NETPATH, FileSystemError::NotFound},
        {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED, FileSystemError::AccessDenied},
        {"ERROR_WRITE_PROTECT", ERROR_WRITE_PROTECT, FileSystemError::WriteProtected},
        {"ERROR_ALREADY_EXISTS", ERROR_ALREADY_EXISTS, FileSystemError::NameTaken},
        {"ERROR_FILE_EXISTS", ERROR_FILE_EXISTS, FileSystemError::NameTaken},
        {"ERROR_NOT_READY", ERROR_NOT_READY, FileSystemError::DriveNotReady},
        {"ERROR_DEV_NOT_EXIST", ERROR_DEV_NOT_EXIST, FileSystemError::DriveNotReady},
        {"ERROR_GEN_FAILURE", ERROR_GEN_FAILURE, FileSystemError::InputOutputError},
        {"ERROR_CRC", ERROR_CRC, FileSystemError::InputOutputError},
        {"ERROR_IO_DEVICE", ERROR_IO_DEVICE, FileSystemError::InputOutputError},
        {"ERROR_READ_FAULT", ERROR_READ_FAULT, FileSystemError::InputOutputError},
        {"ERROR_WRITE_FAULT", ERROR_WRITE_FAULT, FileSystemError::InputOutputError},
        {"ERROR_SECTOR_NOT_FOUND", ERROR_SECTOR_NOT_FOUND, FileSystemError::InputOutputError},
        {"ERROR_DISK_FULL", ERROR_DISK_FULL, FileSystemError::DiskFull},
        {"ERROR_HANDLE_DISK_FULL", ERROR_HANDLE_DISK_FULL, FileSystemError::DiskFull},
        {"ERROR_FILE_TOO_LARGE", ERROR_FILE_TOO_LARGE, FileSystemError::FileTooLarge},
        {"ERROR_SHARING_VIOLATION", ERROR_SHARING_VIOLATION, FileSystemError::InUse},
        {"ERROR_LOCK_VIOLATION", ERROR_LOCK_VIOLATION, FileSystemError::InUse},
        {"ERROR_FILENAME_EXCED_RANGE", ERROR_FILENAME_EXCED_RANGE, FileSystemError::NameTooLong},
        {"ERROR_CANT_RESOLVE_FILENAME", ERROR_CANT_RESOLVE_FILENAME, FileSystemError::TooManyLinks},
        {"ERROR_TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES, FileSystemError::TooManyOpenFiles},
    };
}

QList<LockError> noLocksErrors()
{
    return {{"ERROR_NOT_SUPPORTED", ERROR_NOT_SUPPORTED}, {"ERROR_INVALID_FUNCTION", ERROR_INVALID_FUNCTION}};
}

QString withFailingLocks(int error, const std::function<QString()> &work)
{
    win32calls::CallWatch watch;
    // Each lock attempt gets the same `error`, so one run of `work` shows how a single code is
    // handled.
    watch.failEveryCall(QStringLiteral("LockFileEx"), error);
    return work();
}

} // namespace systemfiles
