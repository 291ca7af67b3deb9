#pragma once

class QWidget;

namespace platform {

/// Closes the window, as its close box does, when the system asks the program to end; while a
/// message box is open the request goes unheeded, as a click on the close box would.
void closeWhenAskedToEnd(QWidget &window);

} // namespace platform
