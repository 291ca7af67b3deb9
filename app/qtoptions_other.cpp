#include "qtoptions.h"

namespace app {

// X11's, which Qt's xcb plugin and QGuiApplication take where xcb is the desktop's platform.
QList<QtOption> desktopPlatformOptions()
{
    return {
        {"display", true}, {"name", true},  {"visual", true}, {"nograb", false},
        {"dograb", false}, {"geometry", true}, {"title", true}, {"icon", true},
    };
}

} // namespace app
