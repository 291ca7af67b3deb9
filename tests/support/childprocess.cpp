#include "childprocess.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace childprocess {

namespace {

void check(bool done, const char *what)
{
    if (!done)
        qFatal("%s: %s", what, std::strerror(errno));
}

// Ends the child without the test program's exit handlers, which belong to the parent.
[[noreturn]] void runAndExit(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

int waitForEnd(pid_t child)
{
    int status = 0;
    do
        check(::waitpid(child, &status, 0) == child, "waitpid");
    while (!WIFEXITED(status) && !WIFSIGNALED(status));
    return status;
}

void install(sock_filter *filter, unsigned short length)
{
    const sock_fprog program{length, filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(2);
}

// Makes every open of an unnamed file fail as it does where the file system has none.
void refuseUnnamedFiles()
{
    // Only the flag's own bit: O_TMPFILE includes O_DIRECTORY. The flags are the low half of the
    // third argument on a little-endian machine.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    install(filter, sizeof filter / sizeof filter[0]);
    if (::open(".", O_TMPFILE | O_WRONLY, 0600) >= 0 || errno != EOPNOTSUPP)
        ::_exit(3);
}

// Makes every link that follows a symbolic link fail as linking a /proc name does where /proc is
// missing; links of names that are no links themselves go through as before.
void refuseLinksThroughProc()
{
    // The flags are the low half of linkat's fifth argument on a little-endian machine.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_SYMLINK_FOLLOW, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    install(filter, sizeof filter / sizeof filter[0]);
    // Unfiltered, this link of "." to itself fails for the name being taken.
    if (::linkat(AT_FDCWD, ".", AT_FDCWD, ".", AT_SYMLINK_FOLLOW) == 0 || errno != ENOENT)
        ::_exit(3);
}

// Makes every lock of a byte range through an open file description fail with `error`, as on a
// file system that keeps no locks.
void refuseLocks(int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    install(filter, sizeof filter / sizeof filter[0]);
}

// Hands every write at an offset (pwrite64) of this thread, and of the threads it makes, to a
// thread of its own, which fails the `firstFailing`-th with EIO, and with `failingOn` every later
// one too, and lets the others go on.
void failWrites(int firstFailing, bool failingOn)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwrite64, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof filter / sizeof filter[0], filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        ::_exit(2);
    const int listener = int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    if (listener < 0)
        ::_exit(2);
    // Its own calls are no writes at an offset, so the filter it inherits hands it none of them.
    std::thread([listener, firstFailing, failingOn] {
        for (int write = 1;; ++write) {
            seccomp_notif request{};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0)
                return;
            seccomp_notif_resp response{};
            response.id = request.id;
            if (write == firstFailing || (failingOn && write > firstFailing))
                response.error = -EIO;
            else
                response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
        }
    }).detach();
}

// What `work` returns in a child process that first gave up a service through `restrict`.
QString runRestricted(const std::function<void()> &restrict, const std::function<QString()> &work)
{
    int channel[2];
    check(::pipe(channel) == 0, "pipe");
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        ::close(channel[0]);
        restrict();
        runAndExit([&] {
            const QByteArray result = work().toUtf8();
            if (::write(channel[1], result.constData(), result.size()) != result.size())
                ::_exit(1);
        });
    }
    ::close(channel[1]);
    QByteArray result;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, count);
    ::close(channel[0]);
    const int status = waitForEnd(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("The restricted child ended with status %d", status);
    return QString::fromUtf8(result);
}

} // namespace

bool runTraced(const std::function<void()> &work, const std::function<bool(const SystemCall &)> &killBefore)
{
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // Waits here until the parent has begun to trace the calls.
        ::raise(SIGSTOP);
        runAndExit(work);
    }
    int status = 0;
    check(::waitpid(child, &status, 0) == child && WIFSTOPPED(status), "waitpid");
    check(::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0, "ptrace");
    int signal = 0;
    for (;;) {
        check(::ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0, "ptrace");
        check(::waitpid(child, &status, 0) == child, "waitpid");
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return WIFEXITED(status);
        // Any other stop is a signal that the child is to receive as it would untraced.
        signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
        if (signal != 0)
            continue;
        __ptrace_syscall_info call{};
        check(::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) > 0, "ptrace");
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY
            && killBefore({static_cast<long long>(call.entry.nr), call.entry.args[0], child})) {
            check(::kill(child, SIGKILL) == 0, "kill");
            waitForEnd(child);
            return false;
        }
    }
}

QString runWithoutUnnamedFiles(const std::function<QString()> &work)
{
    return runRestricted(refuseUnnamedFiles, work);
}

QString runWithoutLinksThroughProc(const std::function<QString()> &work)
{
    return runRestricted(refuseLinksThroughProc, work);
}

QString runWithFailingLocks(int error, const std::function<QString()> &work)
{
    return runRestricted([error] { refuseLocks(error); }, work);
}

bool canFailWrites()
{
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        failWrites(1, false);
        ::_exit(0);
    }
    const int status = waitForEnd(child);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString runWithFailingWrites(int firstFailing, bool failingOn, const std::function<QString()> &work)
{
    return runRestricted([=] { failWrites(firstFailing, failingOn); }, work);
}

} // namespace childprocess
