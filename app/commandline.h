#pragma once

#include "platform.h"
#include "savecommand.h"
#include "unreadablearguments.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

/// What the program's arguments ask for.
struct CommandLine
{
    enum class Request { Start, Help, Version, Misuse, Failure, SaveCommand };

    Request request = Request::Start;
    /// With Start: the full path of the save to open at once, or empty for none.
    QString saveFile;
    /// With Start: that save as the arguments name it, to tell the player of it in their own words.
    QString saveFileName;
    /// With Help and Version the text for standard output; with Misuse and Failure the one line
    /// for standard error; with Start, one to show over the window where the save named cannot be
    /// opened at all. No final line break.
    QString message;
    /// With SaveCommand: what to show or change in each save named, in order, with no window.
    QList<cli::SaveCommand> saveCommands;
};

/// Reads the arguments, the program's own name first: one save file at most (with --show, any
/// number), --help, --version, --show, and --player with --gold, --wood and --oil, each option
/// once, its number in plain digits. A save named among `unreadable` is told as such, not opened.
[[nodiscard]] CommandLine readCommandLine(const QStringList &arguments, const UnreadableArguments &unreadable = {});

/// Prints the message of a request other than Start and answers the program's exit status; empty
/// where the program has nowhere to print.
[[nodiscard]] std::optional<int> printMessage(const CommandLine &commandLine);

/// Shows that message in a message box instead, and answers the program's exit status.
[[nodiscard]] int showMessage(const CommandLine &commandLine, platform::MessageBoxes &messageBoxes);

} // namespace app
