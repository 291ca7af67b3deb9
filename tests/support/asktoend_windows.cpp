#include "asktoend.h"

namespace {

// Windows asks through the program's windows, and the offscreen platform gives it none.
const QString throughWindows =
    QStringLiteral("Windows asks a program to end through its windows, which the offscreen platform does not make");

} // namespace

QString whyProgramsCannotBeAskedToEnd()
{
    return throughWindows;
}

QString askToEnd(QProcess &)
{
    return throughWindows;
}

QString askThisProcessToEnd()
{
    return throughWindows;
}

QString askThisProcessToEndOverAndOver(int)
{
    return throughWindows;
}
