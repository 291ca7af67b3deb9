#pragma once

#include "filesystem.h"

#include <QString>

namespace savefile {

/// The save file's name less its last three characters, plus "bak": slot1.sav gives slot1.bak,
/// save1 gives sabak. Only the name loses characters, never its folder, so the backup always
/// stands beside the save file.
[[nodiscard]] QString backupPath(const QString &saveFile);

/// Throws Failure where the backup's name would be the save's own, as for slot1.bak: a change
/// there would leave no earlier copy. `name` is the save as the player knows it.
void checkHasAWayBack(const QString &saveFile, const QString &name);

/// Copies the save file to its backup unless a file already stands under that name; an existing
/// backup, in sight or not, is never replaced, refreshed or deleted.
void backUpOnce(files::FileSystem &fileSystem, const QString &saveFile);

} // namespace savefile
