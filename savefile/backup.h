#pragma once

#include "filesystem.h"

#include <QString>

#include <optional>

namespace savefile {

/// The save file's name less its last three characters, plus "bak": slot1.sav gives slot1.bak,
/// save1 gives sabak. Only the name loses characters, never its folder, so the backup always
/// stands beside the save file.
[[nodiscard]] QString backupPath(const QString &saveFile);

/// Why a change of the save would leave no earlier copy of it, where it would: its backup's name
/// is its own, as for slot1.bak, or leads to it by another path, as slot1.bak does where it is a
/// link to slot1.sav, hard or symbolic. `name` is the save as the player knows it. Throws Failure
/// where the file system cannot tell.
[[nodiscard]] std::optional<QString> whyNoWayBack(files::FileSystem &fileSystem, const QString &saveFile,
                                                  const QString &name);

/// Throws Failure where whyNoWayBack tells why.
void checkHasAWayBack(files::FileSystem &fileSystem, const QString &saveFile, const QString &name);

/// Copies the save file to its backup unless a file already stands under that name; an existing
/// backup, in sight or not, is never replaced, refreshed or deleted.
void backUpOnce(files::FileSystem &fileSystem, const QString &saveFile);

} // namespace savefile
