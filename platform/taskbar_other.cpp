#include "taskbar.h"

namespace editor {

// A tool window stays out of the taskbar by itself here.
void keepOutOfTaskbar(QWidget &)
{
}

} // namespace editor
