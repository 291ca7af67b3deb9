#include "desktopfonts.h"

namespace platform {

// Qt asks fontconfig here, which answers only with faces the system has.
void useSystemStandInsForDesktopFonts()
{
}

} // namespace platform
