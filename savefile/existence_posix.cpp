/*
 * Asks Qt, which follows symbolic links, so a dangling one counts as absent.
 */
#include "existence.h"

#include <QFileInfo>

namespace savefile {

bool existsInAnyForm(const QString &path)
{
    return QFileInfo::exists(path);
}

} // namespace savefile
