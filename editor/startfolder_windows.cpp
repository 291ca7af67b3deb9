/*
 * Starts at the home folder, whatever folder was asked for.
 */
#include "startfolder.h"

#include <QDir>

namespace editor {

QString fallbackStartFolder(const QString &)
{
    return QDir::homePath();
}

} // namespace editor
