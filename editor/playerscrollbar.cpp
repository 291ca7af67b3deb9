/*
 * Limits the scroll bar to single steps, on its arrows and its trough alike.
 */
#include "playerscrollbar.h"

#include <QMouseEvent>

namespace editor {

PlayerScrollBar::PlayerScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void PlayerScrollBar::endPress()
{
    // No button may count as still held, or QScrollBar ignores the release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    mouseReleaseEvent(&release);
}

} // namespace editor
