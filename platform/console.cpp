#include "console.h"

#include <QCoreApplication>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

WrittenLine writeLines(const QStringList &output)
{
    for (const QString &line : output) {
        if (WrittenLine written = writeToConsole(line, false); written.printing != Printing::Printed)
            return written;
    }
    return {};
}

WrittenLine writeError(const QString &error)
{
    return writeToConsole(QCoreApplication::applicationName() + u": "_s + error, true);
}

} // namespace

Printing printToConsole(const QStringList &output, const QString &error, const QString &whenOutputFails)
{
    const WrittenLine written = writeLines(output);
    if (written.printing == Printing::Failed) {
        (void)writeError(whenOutputFails + u"cannot write the output: "_s + written.failure);
        return Printing::Failed;
    }
    if (error.isEmpty())
        return written.printing;
    const WrittenLine told = writeError(error);
    return told.printing == Printing::Printed ? written.printing : told.printing;
}

int exitStatusAfter(Printing printing, int status)
{
    return printing == Printing::Failed && status == 0 ? 1 : status;
}

} // namespace platform
