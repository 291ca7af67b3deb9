#pragma once

#include "filesystem.h"

#include <memory>

namespace savefile {

/// What a player is told of a save that another change still holds after the wait.
[[nodiscard]] QString heldByAnotherChangeMessage();

/// Takes the hold on `saveFile` for one change, waiting a few seconds for another change, from
/// this program or another, to end. Throws Failure when it has not ended by then.
[[nodiscard]] std::unique_ptr<files::FileLock> holdForChange(files::FileSystem &fileSystem, const QString &saveFile);

} // namespace savefile
