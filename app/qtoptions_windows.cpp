#include "qtoptions.h"

namespace app {

// Qt's windows plugin takes its settings after -platform windows: and nothing of its own.
QList<QtOption> desktopPlatformOptions()
{
    return {};
}

} // namespace app
