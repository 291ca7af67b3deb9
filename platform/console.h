#pragma once

#include <QString>
#include <QStringList>

#include <memory>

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

/// Writes lines, each flushed, on standard output and standard error: one source file for each
/// system. A Windows program started from a command prompt without a console window of its own
/// joins the prompt's console once, for the first line that needs it, and leaves it as the writer
/// ends; a line sent to a file or a pipe there is in the code page that the console reads.
class ConsoleWriter
{
public:
    ConsoleWriter();
    ConsoleWriter(const ConsoleWriter &) = delete;
    ConsoleWriter &operator=(const ConsoleWriter &) = delete;
    ~ConsoleWriter();

    /// Writes `text` as one line on standard error where `isError`, else on standard output.
    [[nodiscard]] WrittenLine writeLine(const QString &text, bool isError);

private:
    /// What the writer joined for its lines, where the system has anything to join.
    struct Joined;
    std::unique_ptr<Joined> m_joined;
};

/// Gives each standard stream that the program was started without a descriptor that takes no
/// writes, so that no file the program opens takes its place and a print fails as on the closed
/// stream. Nothing where the system has no such descriptors.
void occupyClosedStandardStreams();

} // namespace platform
