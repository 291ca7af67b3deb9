/*
 * Keeps the status text whole in the label and shortens it afresh at each paint, so a change of
 * width or font needs no new setStatus().
 */
#include "statusline.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPainter>
#include <QStyle>

namespace editor {

namespace {

// A label reports itself as static text; screen readers should hear a status line.
QAccessibleInterface *accessibleStatusLine(const QString &className, QObject *object)
{
    Q_UNUSED(className);
    auto *line = qobject_cast<StatusLine *>(object);
    // Null for any other object lets Qt go on to its other accessibility factories.
    return line ? new QAccessibleWidget(line, QAccessible::StatusBar) : nullptr;
}

void installAccessibleStatusLine()
{
    QAccessible::installFactory(accessibleStatusLine);
}

} // namespace

// Runs as the application object is constructed, so the factory is in place before a window
// exists.
Q_COREAPP_STARTUP_FUNCTION(installAccessibleStatusLine)

StatusLine::StatusLine(QWidget *parent)
    : QLabel(parent)
{
}

void StatusLine::setStatus(const QString &text)
{
    setText(text);
    setToolTip(text);
    setAccessibleName(text);
    setAccessibleDescription(text);
}

void StatusLine::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    // Two pixels stay free at each side: contents 200 wide leave 196 for text.
    const QRect area = contentsRect().adjusted(2, 0, -2, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, Qt::AlignCenter, palette(), isEnabled(), shown, foregroundRole());
}

} // namespace editor
