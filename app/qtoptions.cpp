/*
 * Joins Qt's common options to those of the desktop's platform, for the command-line parser to
 * accept without acting on them.
 */
#include "qtoptions.h"

namespace app {

QList<QtOption> qtOptions()
{
    // With true the parser takes a value too: in -platform offscreen slot1.sav, only slot1.sav is
    // left as a save file.
    return QList<QtOption>{
               {"qmljsdebugger", true},
               {"platform", true},
               {"platformpluginpath", true},
               {"platformtheme", true},
               {"plugin", true},
               {"qwindowgeometry", true},
               {"qwindowicon", true},
               {"qwindowtitle", true},
               {"reverse", false},
               {"session", true},
               {"testability", false},
               {"style", true},
               {"stylesheet", true},
               {"widgetcount", false},
               // Taken and dropped, as in every Qt since Qt 4.
               {"qdevel", false},
               {"qdebug", false},
           }
           + desktopPlatformOptions();
}

} // namespace app
