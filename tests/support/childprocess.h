#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

/// Test work run in a child process of the test, so that it can be stopped at any system call or
/// run where the file systems lack a service. Linux only.
namespace childprocess {

/// A system call that a traced child is about to make.
struct SystemCall
{
    long long number; ///< as in <sys/syscall.h>
    unsigned long long firstArgument;
    pid_t process;
};

/// Runs `work` in a child process that stops before each of its system calls; the child is killed
/// before the first call for which `killBefore` says yes. Yes when the child ended on its own instead.
[[nodiscard]] bool runTraced(const std::function<void()> &work,
                             const std::function<bool(const SystemCall &)> &killBefore);

/// What `work` returns when it runs in a child process to which no file system offers unnamed files,
/// as on a file system without them.
[[nodiscard]] QString runWithoutUnnamedFiles(const std::function<QString()> &work);

/// What `work` returns when it runs in a child process that can make unnamed files but cannot link
/// their /proc names, as where /proc is missing or stale.
[[nodiscard]] QString runWithoutLinksThroughProc(const std::function<QString()> &work);

/// Whether this kernel lets a child's writes be failed one by one (a seccomp filter that hands
/// them to a listener: Linux 5.5 and later, where seccomp is not itself filtered out).
[[nodiscard]] bool canFailWrites();

/// What `work` returns when it runs in a child process whose writes at an offset (pwrite64) fail
/// with EIO: the `firstFailing`-th, counted from 1, and with `failingOn` every later one too.
[[nodiscard]] QString runWithFailingWrites(int firstFailing, bool failingOn, const std::function<QString()> &work);

/// What `work` returns when it runs in a child process whose locks of a byte range through an
/// open file description (F_OFD_SETLK) fail with `error`.
[[nodiscard]] QString runWithFailingLocks(int error, const std::function<QString()> &work);

} // namespace childprocess
