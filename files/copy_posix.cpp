// The copy that makes the backup: complete under its name, or nothing under it.

#include "localfilesystem.h"

#include "posixfile_posix.h"

#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace files {

namespace {

void writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            failWithErrno();
        data += written;
        size -= written;
    }
}

// Reads the source from its start, however much of it an earlier attempt read.
void copyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(from, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failWithErrno();
        if (count == 0)
            return;
        writeAll(to, buffer, count);
        offset += count;
    }
}

// A complete copy has the source's bytes and permission bits, and has them on the disk.
void writeCopy(const OpenedFile &from, int to)
{
    copyContents(from.fd.get(), to);
    if (::fchmod(to, from.mode & 0777) != 0)
        failWithErrno();
    flushToDisk(to);
}

// Where a copy gets its name: the target's folder, held open so that naming the copy and
// flushing the folder both reach the same folder.
struct Destination
{
    explicit Destination(const QString &target)
        : folderPath(nativePath(QFileInfo(target).path()))
        , name(nativePath(QFileInfo(target).fileName()))
        , folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }

    QByteArray folderPath;
    QByteArray name;
    Descriptor folder;
};

// Why the target's name could not be given: a file that already bears it is left as it is, while
// a folder, a link or the like under the name, or any other error, is a failure.
CopyOutcome fileAlreadyThereOrFail(const Destination &to)
{
    const int error = errno;
    struct stat status {};
    if (error != EEXIST || ::fstatat(to.folder.get(), to.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        failWith(error);
    if (S_ISREG(status.st_mode))
        return CopyOutcome::FileAlreadyThere;
    failWith(S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
}

// A new name for an existing file; never replaces anything under the target's name, a dangling
// link included. On a failure errno says why.
bool linked(const QByteArray &existing, const Destination &to, int flags)
{
    return ::linkat(AT_FDCWD, existing.constData(), to.folder.get(), to.name.constData(), flags) == 0;
}

#ifdef __linux__
// An unnamed file leaves nothing behind when the editor dies before the copy has its name. Empty
// where the copy cannot be made this way.
std::optional<CopyOutcome> copiedAsUnnamedFile(const OpenedFile &from, const Destination &to)
{
    const int fd = ::openat(to.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // The file system, or an old kernel, has no unnamed files.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return std::nullopt;
    const Descriptor copy(fd);
    writeCopy(from, copy.get());
    // Linking by descriptor needs a privilege; linking its /proc name does not. Where /proc is
    // missing or stale (a chroot, some containers) that name leads nowhere, and closing the
    // descriptor frees the unnamed file.
    const QByteArray procName = "/proc/self/fd/" + QByteArray::number(copy.get());
    if (linked(procName, to, AT_SYMLINK_FOLLOW))
        return CopyOutcome::Made;
    if (errno == ENOENT)
        return std::nullopt;
    return fileAlreadyThereOrFail(to);
}

// Empty where the file system cannot refuse to replace in a rename.
std::optional<CopyOutcome> renamedWithoutReplacing(const QByteArray &from, const Destination &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), to.folder.get(), to.name.constData(), RENAME_NOREPLACE) == 0)
        return CopyOutcome::Made;
    if (errno == EINVAL || errno == ENOSYS)
        return std::nullopt;
    return fileAlreadyThereOrFail(to);
}
#else
// Unnamed files and a rename that refuses to replace are Linux's.
std::optional<CopyOutcome> copiedAsUnnamedFile(const OpenedFile &, const Destination &)
{
    return std::nullopt;
}

std::optional<CopyOutcome> renamedWithoutReplacing(const QByteArray &, const Destination &)
{
    return std::nullopt;
}
#endif

// "." + the target's name + ".XXXXXX" in its folder. The name is cut short where the whole would
// pass the longest name the folder takes, so that every backup's name that fits leaves room for it.
QByteArray hiddenPath(const Destination &to)
{
    const QByteArray ending = ".XXXXXX";
    const long longest = ::fpathconf(to.folder.get(), _PC_NAME_MAX);
    const qsizetype room = (longest > 0 ? longest : NAME_MAX) - 1 - ending.size();
    qsizetype kept = std::clamp<qsizetype>(room, 0, to.name.size());
    // A character of a UTF-8 name is never cut in two.
    while (kept > 0 && kept < to.name.size() && (uchar(to.name[kept]) & 0xC0) == 0x80)
        --kept;
    return to.folderPath + "/." + to.name.first(kept) + ending;
}

// A file being copied under a hidden name beside its target; removed unless it was published.
class HiddenCopy
{
public:
    explicit HiddenCopy(const Destination &to)
        : m_path(hiddenPath(to))
        , m_fd(::mkostemp(m_path.data(), O_CLOEXEC))
    {
    }
    HiddenCopy(const HiddenCopy &) = delete;
    HiddenCopy &operator=(const HiddenCopy &) = delete;
    ~HiddenCopy()
    {
        if (!m_published)
            ::unlink(m_path.constData());
    }

    [[nodiscard]] int fd() const { return m_fd.get(); }
    void close() { m_fd.closeReportingErrors(); }

    // Both ways refuse to replace anything under the target's name.
    CopyOutcome publishAs(const Destination &to)
    {
        if (const std::optional<CopyOutcome> renamed = renamedWithoutReplacing(m_path, to)) {
            m_published = *renamed == CopyOutcome::Made;
            return *renamed;
        }
        // After a link the hidden name is a second name of the target; the destructor drops it.
        if (linked(m_path, to, 0))
            return CopyOutcome::Made;
        return fileAlreadyThereOrFail(to);
    }

private:
    QByteArray m_path;
    Descriptor m_fd;
    bool m_published = false;
};

CopyOutcome copyUnderHiddenName(const OpenedFile &from, const Destination &to)
{
    HiddenCopy copy(to);
    writeCopy(from, copy.fd());
    copy.close();
    return copy.publishAs(to);
}

} // namespace

CopyOutcome LocalFileSystem::copy(const QString &source, const QString &target)
{
    const OpenedFile from = openOrdinaryFile(source, O_RDONLY);
    const Destination to(target);
    std::optional<CopyOutcome> outcome = copiedAsUnnamedFile(from, to);
    if (!outcome)
        outcome = copyUnderHiddenName(from, to);
    // Only a flushed folder keeps the backup's name through a power cut, not just its bytes.
    flushToDisk(to.folder.get());
    return *outcome;
}

} // namespace files
