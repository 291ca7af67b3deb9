#pragma once

#include "changelock.h"
#include "filesystem.h"
#include "resourcefields.h"
#include "savefileaccess.h"

#include <QString>

#include <array>
#include <optional>

namespace savefile {

/// The current player's gold, wood and oil as a refill shows them in the value boxes.
using ShownAmounts = std::array<QString, resourceFields.size()>;

/// What `window`'s three value boxes hold, gold, wood and oil.
[[nodiscard]] ShownAmounts shownAmounts(const FieldWindow &window);

/// What a player is told of an amount out of its range: "Your gold can only be up to: 301989887!!".
[[nodiscard]] QString rangeMessage(const ResourceField &field);

/// What a player is told of a save they named that is no ordinary file, naming it as they did.
[[nodiscard]] QString noFileMessage(bool existsInAnyForm, const QString &name);

/// What a player is told of a Save that found amounts changed by another program since the window
/// read them, and wrote nothing: which amounts, what the save now holds, and what a second Save does.
[[nodiscard]] QString changedOnDiskMessage(const ShownAmounts &lastRead, const ShownAmounts &onDisk);

/// The amounts that `file` holds for the player `playerText` names, as a refill would show them,
/// read without touching the window. Throws Failure.
[[nodiscard]] ShownAmounts readShownAmounts(files::FileSystem &fileSystem, const QString &file,
                                            const QString &playerText);

/// Why a Save of the window wrote nothing, and what it tells the player.
struct Refusal
{
    enum class Reason {
        OutOfRange,
        /// Another program changed amounts since the window read them: the boxes not typed in now
        /// show the save's amounts, the others keep their text.
        ChangedOnDisk,
    };
    Reason reason;
    QString message;
};

/// The window's Save of the amounts that `window` holds for its player into `file`: refused where
/// the backup would be the save itself; the one-time backup first, so that even a refused Save
/// leaves the way back; then the range checks in the order gold, wood, oil, each amount read as
/// typed in the user's locale; and only when all three pass, holding the save against other
/// changes, a look at the player's amounts on disk. Where they are still `lastRead`, what the
/// window's last refill showed, the write and the refill through `access`; where another program
/// changed them since, no write, but each box the player did not type in takes the save's amount.
/// Either way `lastRead` becomes what the save now holds. With no `lastRead`, as after a write
/// that failed, the boxes are written as they stand. Between attempts at the hold, `pause`.
/// Answers why nothing was written, if so. Throws Failure, leaving done what was done.
[[nodiscard]] std::optional<Refusal> save(files::FileSystem &fileSystem, SaveFileAccess &access, FieldWindow &window,
                                          const QString &file, std::optional<ShownAmounts> &lastRead,
                                          const PauseBetweenAttempts &pause);

} // namespace savefile
