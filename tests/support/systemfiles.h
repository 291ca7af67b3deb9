#pragma once

#include "filesystemerror.h"

#include <QList>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

// Skips the test, or its row, for the reason this system gives (a whyNot...() answer); with no
// reason it goes on.
#define SKIP_IF_CANNOT(why)                                                                                            \
    do {                                                                                                               \
        if (const QString reason = (why); !reason.isEmpty())                                                           \
            QSKIP(qPrintable(reason));                                                                                 \
    } while (false)

/// What the file-system tests make that each operating system makes its own way, or not at all.
namespace systemfiles {

/// Things a test needs that not every system has.
enum class Special {
    SymbolicLinks,
    NamedPipes,
    /// The hidden and the system mark of a file.
    FileAttributes,
    /// Another program's open file that keeps the editor out.
    ShareModes,
    /// Reading denied through a file's permission bits.
    PermissionBits,
    /// Writing refused to this user because a file is read-only.
    ReadOnlyFiles,
    /// A copy that the system removes if the editor dies before it is complete, and that is named
    /// only then: made without a name on Linux, deleted when its handle closes on Windows, or
    /// marked for deletion where the file system has no hard links.
    UnnamedFiles,
    /// A child process stopped before each of its system calls, to be killed there or watched.
    SystemCallTracing,
    /// A child process whose writes of bytes at an offset fail, counted as they come.
    FailingWrites,
};

/// Empty where this system can make `special`; otherwise why not, for QSKIP.
[[nodiscard]] QString whyNot(Special special);

[[nodiscard]] bool makeSymbolicLink(const QString &target, const QString &link);
/// A second name of the file `target`; no where the file system has no hard links, as FAT.
[[nodiscard]] bool makeHardLink(const QString &target, const QString &link);
[[nodiscard]] bool makeNamedPipe(const QString &path);
[[nodiscard]] bool makeHidden(const QString &path);
[[nodiscard]] bool makeSystemFile(const QString &path);
[[nodiscard]] bool makeReadOnly(const QString &path);

/// Gives a file exactly the permission bits `mode`, as chmod() takes them; yes when it has them.
[[nodiscard]] bool setPermissionBits(const QString &path, int mode);
/// A file's permission bits, as chmod() takes them; -1 when there is no such file.
[[nodiscard]] int permissionBitsOf(const QString &path);
/// Empty where a file can carry exactly the permission bits `mode`; otherwise why not, for QSKIP.
[[nodiscard]] QString whyNotPermissionBits(int mode);
/// What `work` returns while this process makes new files with the strictest mask, so that only
/// `work` itself can give a file more bits than its owner's.
[[nodiscard]] QString withFewestPermissionsForNewFiles(const std::function<QString()> &work);

/// A name in `folder` (or anywhere, where the system has one place for them) that opens a device.
[[nodiscard]] QString deviceIn(const QString &folder);

/// A name as a player listing its folder would find it, taken in one look.
struct Sighting
{
    bool exists = false;
    /// No file already gone is in sight, nor one the system hides.
    bool inSight = false;
    qint64 size = 0;
};
[[nodiscard]] Sighting look(const QString &path);

/// Whether a player listing its folder sees the file; a file already gone is not seen.
[[nodiscard]] inline bool isInSight(const QString &path)
{
    return look(path).inSight;
}

/// What another program's open file keeps out while the program holds it.
enum class Denying { Everything, Writing, Nothing };

/// Another program's hold on a file, released when destroyed.
class HeldFile
{
public:
    virtual ~HeldFile() = default;
};

/// Null where this system cannot deny that (see Special::ShareModes) or the file cannot be opened.
[[nodiscard]] std::unique_ptr<HeldFile> holdOpen(const QString &path, Denying denying);

/// Runs `check` with no more rights than an ordinary user has, and returns its answer.
[[nodiscard]] bool asOrdinaryUser(const std::function<bool()> &check);

/// While it lives, every copy of the file fails once it has copied `bytes` of it, where the system can
/// make it so.
class CopyFailingPartWay
{
public:
    CopyFailingPartWay(const QString &source, qint64 bytes);
    CopyFailingPartWay(const CopyFailingPartWay &) = delete;
    CopyFailingPartWay &operator=(const CopyFailingPartWay &) = delete;
    ~CopyFailingPartWay();

    /// Empty when copies now fail part-way; otherwise why this system cannot make them.
    [[nodiscard]] QString whyNot() const;
    /// What the failing copy reports.
    [[nodiscard]] QString description() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// What `work` returns where no file system offers unnamed files (see Special::UnnamedFiles), or on
/// Windows keeps neither hard links nor a mark for deletion, so that a copy goes by a hidden name
/// instead.
[[nodiscard]] QString withoutUnnamedFiles(const std::function<QString()> &work);
/// What `work` returns where unnamed files can be made but not named, as where /proc is missing or
/// stale (a chroot, some containers), or on Windows where there are no hard links and a file
/// marked for deletion cannot be renamed, so that a copy has to go by a hidden name after all.
[[nodiscard]] QString withUnnamedFilesThatCannotBeNamed(const std::function<QString()> &work);

/// How many files, folders and the like this process has open.
[[nodiscard]] int openFileCount();

/// A system call that a traced child is about to make, as far as the tests look at it.
struct SystemCall
{
    /// The path of what the call flushes to the disk; empty for calls of other kinds.
    QString flushed;
    /// Yes for a write of bytes at an offset, as the save's bytes are written.
    bool writesAtAnOffset = false;
};

/// Runs `work` in a child process that stops before each of its system calls; the child is killed
/// before the first call for which `killBefore` says yes. Yes when the child ended on its own instead.
/// Only where whyNot(Special::SystemCallTracing) is empty.
[[nodiscard]] bool runTraced(const std::function<void()> &work,
                             const std::function<bool(const SystemCall &)> &killBefore);

/// What `work` returns in a child process whose writes of bytes at an offset fail as a failing
/// drive fails them: the `firstFailing`-th, counted from 1, and with `failingOn` every later one
/// too. Only where whyNot(Special::FailingWrites) is empty.
[[nodiscard]] QString withFailingWrites(int firstFailing, bool failingOn, const std::function<QString()> &work);

/// One of this system's error numbers and the kind of failure a player should be told it is.
struct SystemError
{
    const char *name;
    int code;
    files::FileSystemError kind;
};

/// Every error number the editor tells apart on this system.
[[nodiscard]] QList<SystemError> systemErrors();

/// An error with which this system refuses a lock.
struct LockError
{
    const char *name;
    int code;
};

/// The errors with which a drive that keeps no locks refuses one, on this system.
[[nodiscard]] QList<LockError> noLocksErrors();

/// What `work` returns where every change lock that the file layer takes fails with `error`: in a
/// child process whose lock calls fail on Linux, with the Win32 call failed on Windows.
[[nodiscard]] QString withFailingLocks(int error, const std::function<QString()> &work);

} // namespace systemfiles
