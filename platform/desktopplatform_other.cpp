#include "desktopplatform.h"

namespace platform {

// Windows has one platform, whose windows the system frames.
void chooseDesktopPlatform()
{
}

} // namespace platform
