#include "asktoend.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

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
