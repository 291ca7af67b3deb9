#pragma once

#include <QString>

class QProcess;

/// Why this system's tests cannot ask a program to end as the system asks it, for QSKIP before a
/// program is started for nothing; empty where they can.
[[nodiscard]] QString whyProgramsCannotBeAskedToEnd();

/// Asks the running program to end, as the system asks it, once the program has begun to listen
/// for that. Empty when it was asked; otherwise why this system's tests cannot ask it, for QSKIP.
[[nodiscard]] QString askToEnd(QProcess &program);

/// Asks this process to end, as the system asks a program. Empty when it was asked; otherwise why
/// this system's tests cannot ask it, for QSKIP.
[[nodiscard]] QString askThisProcessToEnd();

/// Asks this process to end `times` times in a row, while its event loop hears none of it, and
/// checks after each request that it came back at once and left errno as it was. Empty when all
/// did; otherwise what went wrong. Only where whyProgramsCannotBeAskedToEnd() is empty.
[[nodiscard]] QString askThisProcessToEndOverAndOver(int times);
