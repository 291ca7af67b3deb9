#pragma once

#include "filesystem.h"

#include <chrono>
#include <functional>
#include <memory>

namespace savefile {

/// What a player is told of a save that another change still holds after the wait.
[[nodiscard]] QString heldByAnotherChangeMessage();

/// How a front end spends the time between two attempts at the hold: the window goes on painting.
using PauseBetweenAttempts = std::function<void(std::chrono::milliseconds)>;

/// Sleeps, for a front end that has nothing to show meanwhile.
void sleepFor(std::chrono::milliseconds time);

/// Takes the hold on `saveFile` for one change, waiting a few seconds for another change, from
/// this program or another, to end, with `pause` between attempts. Throws Failure when it has not
/// ended by then.
[[nodiscard]] std::unique_ptr<files::FileLock> holdForChange(files::FileSystem &fileSystem, const QString &saveFile,
                                                             const PauseBetweenAttempts &pause = sleepFor);

} // namespace savefile
