#include "desktopfonts.h"

namespace editor {

// Qt asks fontconfig here, which answers only with faces the system has.
void useSystemStandInsForDesktopFonts()
{
}

} // namespace editor
