#include "desktopplatform.h"

namespace platform {

// Windows has one platform, whose windows the system frames.
void chooseDesktopPlatform()
{
}

// Windows frames every window itself.
void useOwnTitleBar()
{
}

} // namespace platform
