#include "asktoend.h"

// Windows asks through the program's windows, and the offscreen platform gives it none.
QString askToEnd(QProcess &)
{
    return QStringLiteral("Windows asks a program to end through its windows, which the offscreen platform does not make");
}
