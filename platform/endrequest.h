#pragma once

class QWidget;

namespace editor {

/// Closes the window, as its close box does, when the system asks the program to end.
void closeWhenAskedToEnd(QWidget &window);

} // namespace editor
