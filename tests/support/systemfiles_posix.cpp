/*
 * Gives the file-system tests their POSIX means of making links, pipes, permission bits, held
 * files and failures. What the kernel offers directly is one system call here; whatever needs a
 * child with altered or watched system calls goes to childprocess. A test asks whyNot() first,
 * since makeHidden(), makeSystemFile() and a denying holdOpen() only answer no or null. The umask,
 * the file size limit and the SIGXFSZ handler belong to the whole process, so the functions that
 * change them put them back afterwards.
 */
#include "systemfiles.h"

#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace systemfiles {

using files::FileSystemError;

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Owns its descriptor. A copy would close the same number twice, the second time perhaps a file
// opened since.
class PosixHeldFile final : public HeldFile
{
public:
    explicit PosixHeldFile(int fd)
        : m_fd(fd)
    {
    }
    PosixHeldFile(const PosixHeldFile &) = delete;
    PosixHeldFile &operator=(const PosixHeldFile &) = delete;
    ~PosixHeldFile() override { ::close(m_fd); }

private:
    int m_fd;
};

} // namespace

QString whyNot(Special special)
{
    switch (special) {
    case Special::SymbolicLinks:
    case Special::NamedPipes:
    case Special::PermissionBits:
    case Special::UnnamedFiles:
    case Special::SystemCallTracing:
        return {};
    case Special::FailingWrites: {
        // The probe runs once, when first asked for, and its answer serves the rest of the
        // process.
        static const bool can = childprocess::canFailWrites();
        return can ? QString() : QStringLiteral("This kernel hands no system calls of a child to a listener of its seccomp filter");
    }
    case Special::FileAttributes:
        return QStringLiteral("Files here carry no hidden or system mark; a leading dot is a habit of listings");
    case Special::ShareModes:
        return QStringLiteral("This system has no share modes: no program can keep another out of a file");
    case Special::ReadOnlyFiles:
        if (::geteuid() == 0)
            return QStringLiteral("Root may write any file whatever its mode; accessDenied drops root's rights for its check");
        return {};
    }
    Q_UNREACHABLE();
}

bool makeSymbolicLink(const QString &target, const QString &link)
{
    return QFile::link(target, link);
}

bool makeHardLink(const QString &target, const QString &link)
{
    // The new name must be free and on the target's own file system, or link() fails.
    return ::link(nativePath(target).constData(), nativePath(link).constData()) == 0;
}

bool makeNamedPipe(const QString &path)
{
    return ::mkfifo(nativePath(path).constData(), 0600) == 0;
}

bool makeHidden(const QString &)
{
    return false;
}

bool makeSystemFile(const QString &)
{
    return false;
}

bool makeReadOnly(const QString &path)
{
    // Replaces all the bits, giving 0444 whatever the file had before.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

bool setPermissionBits(const QString &path, int mode)
{
    // chmod() pays no heed to the umask, so 0666 stays 0666 even inside
    // withFewestPermissionsForNewFiles().
    return ::chmod(nativePath(path).constData(), mode_t(mode)) == 0;
}

int permissionBitsOf(const QString &path)
{
    struct stat status {};
    // lstat() looks at a link itself, where look() follows it with stat().
    if (::lstat(nativePath(path).constData(), &status) != 0)
        return -1;
    // Drops the file type and keeps the set-id and sticky bits: 0100644 becomes 0644.
    return int(status.st_mode & 07777);
}

QString whyNotPermissionBits(int)
{
    return {};
}

QString withFewestPermissionsForNewFiles(const std::function<QString()> &work)
{
    // With this mask a file asked for with 0666 comes out as 0600; only a later chmod() can widen
    // it.
    const mode_t previousMask = ::umask(077);
    const QString result = work();
    ::umask(previousMask);
    return result;
}

QString deviceIn(const QString &)
{
    return QStringLiteral("/dev/null");
}

Sighting look(const QString &path)
{
    struct stat status {};
    // A link whose target is gone counts as gone, and the size is the target's, while the leading
    // dot is looked for in the name given.
    if (::stat(nativePath(path).constData(), &status) != 0)
        return {};
    return {true, !QFileInfo(path).fileName().startsWith(u'.'), qint64(status.st_size)};
}

std::unique_ptr<HeldFile> holdOpen(const QString &path, Denying denying)
{
    const int fd = ::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC);
    // A denial cannot be had here, so even a file that opened is closed again and the answer is
    // null, lest a test take a plain open for a lock.
    if (denying != Denying::Nothing || fd < 0) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    return std::make_unique<PosixHeldFile>(fd);
}

bool asOrdinaryUser(const std::function<bool()> &check)
{
    if (::geteuid() != 0)
        return check();
    // Root may open anything, so the check runs in a child that has given up its rights.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    // What the check changes in memory is lost with the child; only its yes or no comes back, as
    // exit code 0 or 1. _exit() keeps the child from running the parent's exit handlers.
    if (child == 0) {
        // The group goes first: once setuid() has given up root, setgid() would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A child that was killed, or that left with 2 because it kept its rights, answers no.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A limit on the size of files this process writes makes the copy fail in the middle.
struct CopyFailingPartWay::State
{
    struct rlimit previous {};
    void (*previousHandler)(int) = SIG_DFL;
};

CopyFailingPartWay::CopyFailingPartWay(const QString &, qint64 bytes)
    : m_state(std::make_unique<State>())
{
    ::getrlimit(RLIMIT_FSIZE, &m_state->previous);
    // Only the soft limit is lowered. The hard one stays, so that a process without root's rights
    // can raise the soft one again.
    struct rlimit small = m_state->previous;
    small.rlim_cur = rlim_t(bytes);
    // SIGXFSZ would end the process by default. Ignored, it lets the write fail with EFBIG: with
    // `bytes` 100, the first 100 bytes go in and the next write fails.
    m_state->previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
}

CopyFailingPartWay::~CopyFailingPartWay()
{
    ::setrlimit(RLIMIT_FSIZE, &m_state->previous);
    // The handler returns after the limit, so no write meets the small limit with the signal at
    // its default.
    std::signal(SIGXFSZ, m_state->previousHandler);
}

QString CopyFailingPartWay::whyNot() const
{
    return {};
}

QString CopyFailingPartWay::description() const
{
    return files::describe(FileSystemError::FileTooLarge);
}

QString withoutUnnamedFiles(const std::function<QString()> &work)
{
    return childprocess::runWithoutUnnamedFiles(work);
}

QString withUnnamedFilesThatCannotBeNamed(const std::function<QString()> &work)
{
    return childprocess::runWithoutLinksThroughProc(work);
}

QList<LockError> noLocksErrors()
{
    return {{"ENOLCK", ENOLCK}, {"EOPNOTSUPP", EOPNOTSUPP}, {"ENOSYS", ENOSYS}, {"EINVAL", EINVAL}};
}

QString withFailingLocks(int error, const std::function<QString()> &work)
{
    return childprocess::runWithFailingLocks(error, work);
}

QString withFailingWrites(int firstFailing, bool failingOn, const std::function<QString()> &work)
{
    return childprocess::runWithFailingWrites(firstFailing, failingOn, work);
}

int openFileCount()
{
    // The listing itself has a descriptor open, which may be counted too, so compare two counts
    // instead of expecting a fixed number. QDir::System brings in pipes, sockets and devices.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

bool runTraced(const std::function<void()> &work, const std::function<bool(const SystemCall &)> &killBefore)
{
    // The child is stopped before the call, so its descriptor is still open and /proc can tell
    // where it leads. Only fsync() fills `flushed`; fdatasync() leaves it empty.
    return childprocess::runTraced(work, [&](const childprocess::SystemCall &call) {
        // The flushed file's path is where the child's descriptor leads.
        const QString flushed = call.number == SYS_fsync
            ? QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(call.process).arg(call.firstArgument))
            : QString();
        return killBefore({flushed, call.number == SYS_pwrite64});
    });
}

QList<SystemError> systemErrors()
{
    // Several codes may share a kind: ENOTDIR is NotFound because a path that runs through an
    // ordinary file leads nowhere, just as one through a missing folder does.
    return {
        {"ENOENT", ENOENT, FileSystemError::NotFound},
        {"ENOTDIR", ENOTDIR, FileSystemError::NotFound},
        {"EACCES", EACCES, FileSystemError::AccessDenied},
        {"EPERM", EPERM, FileSystemError::AccessDenied},
        {"EROFS", EROFS, FileSystemError::WriteProtected},
        {"EISDIR", EISDIR, FileSystemError::FolderInTheWay},
        {"EEXIST", EEXIST, FileSystemError::NameTaken},
        {"EIO", EIO, FileSystemError::InputOutputError},
        {"ENXIO", ENXIO, FileSystemError::DriveNotReady},
        {"ENODEV", ENODEV, FileSystemError::DriveNotReady},
#ifdef ENOMEDIUM
        {"ENOMEDIUM", ENOMEDIUM, FileSystemError::DriveNotReady},
#endif
        {"ENOSPC", ENOSPC, FileSystemError::DiskFull},
        {"EDQUOT", EDQUOT, FileSystemError::DiskFull},
        {"EFBIG", EFBIG, FileSystemError::FileTooLarge},
        {"EBUSY", EBUSY, FileSystemError::InUse},
        {"ETXTBSY", ETXTBSY, FileSystemError::InUse},
        {"ENAMETOOLONG", ENAMETOOLONG, FileSystemError::NameTooLong},
        {"ELOOP", ELOOP, FileSystemError::TooManyLinks},
        {"EMFILE", EMFILE, FileSystemError::TooManyOpenFiles},
        {"ENFILE", ENFILE, FileSystemError::TooManyOpenFiles},
    };
}

} // namespace systemfiles
