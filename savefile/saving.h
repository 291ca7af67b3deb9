#pragma once

#include "filesystem.h"
#include "resourcefields.h"
#include "savefileaccess.h"

#include <QString>

#include <optional>

namespace savefile {

/// What a player is told of an amount out of its range: "Your gold can only be up to: 301989887!!".
[[nodiscard]] QString rangeMessage(const ResourceField &field);

/// What a player is told of a save they named that is no ordinary file, naming it as they did.
[[nodiscard]] QString noFileMessage(bool existsInAnyForm, const QString &name);

/// The window's Save of the amounts that `window` holds for its player into `file`: refused where
/// the backup would be the save itself; the one-time backup first, so that even a refused Save
/// leaves the way back; then the range checks in the order gold, wood, oil, each amount read as
/// typed in the user's locale; and only when all three pass, the write and the refill through
/// `access`, holding the save against other changes meanwhile. Answers the range message of the
/// first amount out of its range, when nothing was written. Throws Failure, leaving done what was
/// done.
[[nodiscard]] std::optional<QString> save(files::FileSystem &fileSystem, SaveFileAccess &access, const FieldWindow &window,
                                          const QString &file);

} // namespace savefile
