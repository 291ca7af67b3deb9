#pragma once

class QWidget;

namespace platform {

/// Asks the desktop to leave the window out of its taskbar. Call before the window is shown.
void keepOutOfTaskbar(QWidget &window);

} // namespace platform
