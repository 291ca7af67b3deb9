#include "fontengine.h"

namespace platform {

// Qt draws every letter with FreeType here.
void drawEveryLetter()
{
}

} // namespace platform
