#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How the tests start a program as a player has it, each system its own way.

/// A program started with no more rights than an ordinary player has, as far as this system can.
struct OrdinaryUserCommand
{
    QString program;
    QStringList arguments;
};

/// How to start `program` as an ordinary user: through runuser as nobody where this process is
/// root, who writes any file whatever its mode; as it is otherwise.
[[nodiscard]] OrdinaryUserCommand asOrdinaryUser(const QString &program, const QStringList &arguments);

/// Empty where a program started so is refused writing a read-only file; otherwise why not, for QSKIP.
[[nodiscard]] QString whyReadOnlyFilesAreWritten();

/// Empty where a program started with LC_ALL in its environment reads numbers in that locale, as
/// a player's programs read them in theirs; otherwise why not, for QSKIP.
[[nodiscard]] QString whyLocaleIsNotTakenFromTheEnvironment();

/// What a program printed on one of its streams, a line each, without the final line break.
[[nodiscard]] inline QStringList printedLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromLocal8Bit(bytes).split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
