#include "asktoend.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The signals that a process catches, as its status under /proc lists them in hexadecimal.
bool catchesEndRequests(const QProcess &program)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    }
    return false;
}

} // namespace

QString whyProgramsCannotBeAskedToEnd()
{
    return {};
}

// A request sent before the program heeds it would end the program the system's way, so the test
// waits for the program to catch it, or to end before that.
QString askToEnd(QProcess &program)
{
    const bool listens = QTest::qWaitFor(
        [&program] { return program.state() != QProcess::Running || catchesEndRequests(program); }, 30000);
    if (listens && program.state() == QProcess::Running)
        program.terminate();
    return {};
}

QString askThisProcessToEnd()
{
    ::raise(SIGTERM);
    return {};
}

// In a child process, which shares the handler and its channel, so that a request that blocks for
// good stops the child, not the test: the alarm ends it.
QString askThisProcessToEndOverAndOver(int times)
{
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("No child process could be made");
    if (child == 0) {
        ::alarm(30);
        for (int request = 0; request < times; ++request) {
            errno = EDOM;
            ::raise(SIGTERM);
            if (errno != EDOM)
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return QStringLiteral("A request blocked until the alarm ended the child");
    if (WEXITSTATUS(status) != 0)
        return QStringLiteral("A request changed errno");
    return {};
}
