/*
 * Prints a program's output and then its error, and settles the one result that its exit status
 * depends on. A failed write of the output takes the place of the error's message; having nowhere
 * to print does not keep the error from being tried.
 */
#include "console.h"

#include <QCoreApplication>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

WrittenLine writeLines(ConsoleWriter &console, const QStringList &output)
{
    for (const QString &line : output) {
        if (WrittenLine written = console.writeLine(line, false); written.printing != Printing::Printed)
            return written;
    }
    return {};
}

WrittenLine writeError(ConsoleWriter &console, const QString &error)
{
    return console.writeLine(QCoreApplication::applicationName() + u": "_s + error, true);
}

} // namespace

Printing printToConsole(const QStringList &output, const QString &error, const QString &whenOutputFails)
{
    ConsoleWriter console;
    const WrittenLine written = writeLines(console, output);
    if (written.printing == Printing::Failed) {
        (void)writeError(console, whenOutputFails + u"cannot write the output: "_s + written.failure);
        return Printing::Failed;
    }
    if (error.isEmpty())
        return written.printing;
    const WrittenLine told = writeError(console, error);
    // The error's own outcome counts unless it was printed; then the output's stands, so
    // NowhereToPrint is not lost.
    return told.printing == Printing::Printed ? written.printing : told.printing;
}

int exitStatusAfter(Printing printing, int status)
{
    // After a failed write 0 becomes 1, while a status of 3 stays 3.
    return printing == Printing::Failed && status == 0 ? 1 : status;
}

} // namespace platform
