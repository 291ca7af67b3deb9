// The shell around TitleBar that Qt's Wayland client loads as a decoration plugin: it hands the
// frame's drawing and the pointer's presses to TitleBar and does what a press asks. It reaches Qt
// only through the two classes of qtwaylanddecoration.h and public Qt, never Qt's Wayland window.

#include "qtwaylanddecoration.h"
#include "titlebar.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QWindow>

namespace titlebar {

namespace {

using QtWaylandClient::QWaylandAbstractDecoration;
using QtWaylandClient::QWaylandInputDevice;

class Decoration : public QWaylandAbstractDecoration
{
public:
    Decoration();

    QMargins margins(MarginsType marginsType = Full) const override;
    bool handleMouse(QWaylandInputDevice *inputDevice, const QPointF &local, const QPointF &global,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    bool handleTouch(QWaylandInputDevice *inputDevice, const QPointF &local, const QPointF &global,
                     QEventPoint::State state, Qt::KeyboardModifiers modifiers) override;

protected:
    void paint(QPaintDevice *device) override;

private:
    [[nodiscard]] TitleBar::Window shownWindow() const;
    [[nodiscard]] QSizeF frameSize() const;
    // A button acts when it is released where it was pressed.
    [[nodiscard]] bool clicked(Part button, Qt::MouseButtons buttons);
    void press(Part button);
    void redraw();

    TitleBar m_titleBar;
    Part m_pressed = Part::Window;
};

Decoration::Decoration()
    : m_titleBar(QGuiApplication::font())
{
    // Qt redraws the frame when the desktop activates the window, not when the focus passes
    // between the program's own windows: to a message box and back.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Decoration::redraw);
}

void Decoration::redraw()
{
    if (QWindow *shown = window()) {
        update();
        shown->requestUpdate();
    }
}

QMargins Decoration::margins(MarginsType marginsType) const
{
    return marginsType == ShadowsOnly ? QMargins() : m_titleBar.margins();
}

TitleBar::Window Decoration::shownWindow() const
{
    return TitleBar::framed(*window());
}

QSizeF Decoration::frameSize() const
{
    return window()->size().grownBy(margins());
}

// The device is the frame's whole buffer, at the scale of the window's screen.
void Decoration::paint(QPaintDevice *device)
{
    QPainter painter(device);
    const QSizeF size = QSizeF(device->width(), device->height()) / device->devicePixelRatioF();
    m_titleBar.paint(painter, shownWindow(), size, QGuiApplication::palette());
}

bool Decoration::handleMouse(QWaylandInputDevice *inputDevice, const QPointF &local, const QPointF &,
                             Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    const TitleBar::Hit hit = m_titleBar.hit(shownWindow(), local, frameSize());
    switch (hit.part) {
    case Part::Window:
    case Part::Nothing:
        m_pressed = Part::Window;
        break;
    case Part::Move:
        m_pressed = Part::Window;
        startMove(inputDevice, buttons);
        break;
    case Part::Resize:
        m_pressed = Part::Window;
        startResize(inputDevice, hit.edges, buttons);
        break;
    case Part::Close:
    case Part::Maximise:
    case Part::Minimise:
        if (clicked(hit.part, buttons))
            press(hit.part);
        break;
    }
    setMouseButtons(buttons);
    return hit.part != Part::Window;
}

bool Decoration::handleTouch(QWaylandInputDevice *inputDevice, const QPointF &local, const QPointF &,
                             QEventPoint::State state, Qt::KeyboardModifiers)
{
    if (state != QEventPoint::Pressed)
        return false;
    const TitleBar::Hit hit = m_titleBar.hit(shownWindow(), local, frameSize());
    switch (hit.part) {
    case Part::Window:
        return false;
    case Part::Move:
        startMove(inputDevice, Qt::LeftButton);
        break;
    case Part::Resize:
        startResize(inputDevice, hit.edges, Qt::LeftButton);
        break;
    case Part::Close:
    case Part::Maximise:
    case Part::Minimise:
        press(hit.part);
        break;
    case Part::Nothing:
        break;
    }
    return true;
}

bool Decoration::clicked(Part button, Qt::MouseButtons buttons)
{
    if (isLeftClicked(buttons)) {
        m_pressed = button;
        return false;
    }
    if (isLeftReleased(buttons)) {
        const bool releasedWherePressed = m_pressed == button;
        m_pressed = Part::Window;
        return releasedWherePressed;
    }
    return false;
}

void Decoration::press(Part button)
{
    QWindow *shown = window();
    switch (button) {
    case Part::Close:
        // Later, once the pointer's event is done: closing may ask the player first, in a loop of
        // its own, or end the window.
        QMetaObject::invokeMethod(shown, [shown] { shown->close(); }, Qt::QueuedConnection);
        break;
    case Part::Maximise:
        shown->setWindowStates(shown->windowStates() ^ Qt::WindowMaximized);
        break;
    case Part::Minimise:
        shown->setWindowState(Qt::WindowMinimized);
        break;
    default:
        break;
    }
}

} // namespace

class TitleBarPlugin : public QtWaylandClient::QWaylandDecorationPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "titlebarplugin.json")
public:
    QtWaylandClient::QWaylandAbstractDecoration *create(const QString &, const QStringList &) override
    {
        return new Decoration;
    }
};

} // namespace titlebar

#include "titlebarplugin.moc"
