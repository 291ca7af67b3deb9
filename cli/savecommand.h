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
    /// Once a change is on the disk, the save as the arguments name it, so that output that cannot
    /// be written is not taken for a change that failed.
    QString savedIn;
};

/// The exit status of a command that failed: the save missing or locked, an amount out of range.
inline constexpr int failureStatus = 1;

/// Carries out the command through `fileSystem`. Show prints a header line and one line for each
/// player, in aligned columns; Change, once the bytes are on the disk, the header and the
/// player's line.
[[nodiscard]] Outcome run(const SaveCommand &command, files::FileSystem &fileSystem);

/// Carries out each command in turn and prints its outcome on the console, its error after the
/// program's name; with more than one, each save's lines under its name, as head shows several
/// files, and each failure in its place. Answers the worst exit status, a failure counting where
/// output could not be written, and stops there. Control characters in what it prints, as a name
/// may hold, are shown as their bytes, \x0A.
[[nodiscard]] int runEach(const QList<SaveCommand> &commands, files::FileSystem &fileSystem);

} // namespace cli
