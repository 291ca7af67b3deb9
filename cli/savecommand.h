#pragma once

#include "filesystem.h"
#include "resourcefields.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

/// The command line's front end: a second one over savefile/, beside the window. It reads and
/// changes a save with the window's Open and Save, and prints what a script and a person read.
namespace cli {

/// What the command line asks of a save.
struct SaveCommand
{
    enum class Kind { Show, Change };

    Kind kind = Kind::Show;
    /// The save's full path, and its name as the arguments give it, to tell the player of it.
    QString saveFile;
    QString saveFileName;
    /// With Change: the player, and the new amounts in the order gold, wood, oil, each as plain
    /// ASCII digits with no leading zero, however many; one not named keeps what the save holds.
    QString player;
    std::array<std::optional<QString>, savefile::resourceFields.size()> amounts;
};

/// What the command comes to: the lines for standard output, or one line for standard error.
struct Outcome
{
    int exitStatus = 0;
    QStringList output;
    QString error;
};

/// The exit status of a command that failed: the save missing or locked, an amount out of range.
inline constexpr int failureStatus = 1;

/// Carries out the command through `fileSystem`. Show prints a header line and one line for each
/// player, in aligned columns; Change, once the bytes are on the disk, the header and the
/// player's line.
[[nodiscard]] Outcome run(const SaveCommand &command, files::FileSystem &fileSystem);

/// Prints the outcome on the console, its error after the program's name, and answers the exit
/// status: the outcome's, or a failure where its output could not be written.
[[nodiscard]] int print(const Outcome &outcome);

} // namespace cli
