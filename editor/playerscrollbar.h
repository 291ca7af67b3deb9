#pragma once

#include <QScrollBar>

namespace editor {

/// A scroll bar no taller than a text box, used as an up-down control: one step per arrow click.
class PlayerScrollBar final : public QScrollBar
{
    Q_OBJECT

public:
    explicit PlayerScrollBar(QWidget *parent = nullptr);

    /// Ends a mouse press on an arrow. A modal box opened during the press takes the mouse
    /// release, and the arrow would otherwise go on repeating.
    void endPress();
};

} // namespace editor
