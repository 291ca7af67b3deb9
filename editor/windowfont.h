#pragma once

class QWidget;

namespace editor {

/// Gives the window its font's family at the largest size at which every label stands clear of
/// the control to its right and every box and button holds its text, and sizes the labels to it.
/// The window's layout is fixed in pixels, so the desktop's own size may not fit it.
void fitFontToLayout(QWidget &window);

} // namespace editor
