#include "taskbar.h"

namespace platform {

// A tool window stays out of the taskbar by itself here.
void keepOutOfTaskbar(QWidget &)
{
}

} // namespace platform
