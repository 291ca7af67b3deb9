#include "startfolder.h"

#include "winefolder.h"

#include <QDir>

namespace editor {

// Here the game runs under Wine, which keeps its Windows folders inside a prefix.
QString fallbackStartFolder(const QString &initDir)
{
    return wineStartFolder(initDir, qEnvironmentVariable("WINEPREFIX"), QDir::homePath());
}

} // namespace editor
