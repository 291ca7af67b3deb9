#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// What became of lines printed on the console.
enum class Printing {
    Printed,
    /// A Windows program started from the desktop has neither a console nor output sent elsewhere.
    NowhereToPrint,
    /// A write failed, as on a full disk or a closed stream; told on standard error where it works.
    Failed,
};

/// Prints each line of `output` on standard output, then `error`, unless it is empty, as one line
/// on standard error after the program's name, as command-line tools begin their messages. Where
/// the output cannot be written, that one line tells so instead, after `whenOutputFails` where a
/// caller has more to say, as that a change was saved all the same.
[[nodiscard]] Printing printToConsole(const QStringList &output, const QString &error,
                                      const QString &whenOutputFails = {});

/// The exit status of a program that printed so, where `status` is what its work came to: a failed
/// write makes a success a failure, 1, as a script must learn of output it never got.
[[nodiscard]] int exitStatusAfter(Printing printing, int status);

/// What one line came to, with the system's reason where it failed.
struct WrittenLine
{
    Printing printing = Printing::Printed;
    QString failure;
};

/// Writes `text` as one line, flushed, on standard error where `isError`, else on standard
/// output: one source file for each system.
[[nodiscard]] WrittenLine writeToConsole(const QString &text, bool isError);

/// Gives each standard stream that the program was started without a descriptor that takes no
/// writes, so that no file the program opens takes its place and a print fails as on the closed
/// stream. Nothing where the system has no such descriptors.
void occupyClosedStandardStreams();

} // namespace platform
