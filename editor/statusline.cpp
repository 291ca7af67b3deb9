#include "statusline.h"

#include <QPainter>
#include <QStyle>

namespace editor {

StatusLine::StatusLine(QWidget *parent)
    : QLabel(parent)
{
    setAccessibleName(QStringLiteral("Status line"));
}

void StatusLine::setStatus(const QString &text)
{
    setText(text);
    setToolTip(text);
    setAccessibleDescription(text);
}

void StatusLine::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(2, 0, -2, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, Qt::AlignCenter, palette(), isEnabled(), shown, foregroundRole());
}

} // namespace editor
