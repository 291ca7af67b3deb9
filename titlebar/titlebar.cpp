/*
 * Lays out, paints and hit-tests a window's title bar and borders, in coordinates that start at
 * the frame's top left corner. framed() takes a snapshot of a QWindow; layout, painting and
 * hit-testing work from such a snapshot, a frame size, and the font and title height set in the
 * constructor. paint() and hit() share buttons() and buttonRect(), so a click lands on what is
 * drawn as long as both get the same snapshot and size.
 */
#include "titlebar.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QWindow>

#include <algorithm>

namespace titlebar {

namespace {

// The border is what a player grabs to resize; the gap keeps the caption, the icon and the
// buttons apart from each other and from the edges.
constexpr qreal border = 4;
constexpr qreal gap = 6;
constexpr qreal iconSide = 16;
constexpr int smallestTitleHeight = 24;

QRectF frameRect(QSizeF frameSize)
{
    return {QPointF(0, 0), frameSize};
}

bool mayResize(const TitleBar::Window &window)
{
    return !window.keepsItsSize && !window.maximised;
}

// The two axes are tested apart, so a corner gives two edges: in a frame 300 wide, (2, 2) gives
// left and top, and the right border starts at x = 296. Away from the borders the result is empty,
// which hit() takes as no resize.
Qt::Edges edgesAt(QPointF point, QSizeF frameSize)
{
    Qt::Edges edges;
    if (point.x() < border)
        edges |= Qt::LeftEdge;
    else if (point.x() >= frameSize.width() - border)
        edges |= Qt::RightEdge;
    if (point.y() < border)
        edges |= Qt::TopEdge;
    else if (point.y() >= frameSize.height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

// A third of the way from the one colour to the other.
QColor mixed(const QColor &colour, const QColor &other)
{
    return QColor::fromRgbF((2 * colour.redF() + other.redF()) / 3, (2 * colour.greenF() + other.greenF()) / 3,
                            (2 * colour.blueF() + other.blueF()) / 3);
}

void paintButton(QPainter &painter, Part button, QRectF rect)
{
    const qreal inset = rect.width() * 0.3;
    const QRectF glyph = rect.adjusted(inset, inset, -inset, -inset);
    switch (button) {
    case Part::Close:
        painter.drawLine(glyph.topLeft(), glyph.bottomRight());
        painter.drawLine(glyph.bottomLeft(), glyph.topRight());
        break;
    case Part::Maximise:
        painter.drawRect(glyph);
        break;
    case Part::Minimise:
        painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
        break;
    default:
        break;
    }
}

} // namespace

// The bar leaves 10 pixels beside the text's height: a font 17 high gives 27, while one 12 high
// would give 22 and so gets 24.
TitleBar::TitleBar(const QFont &font)
    : m_font(font)
    , m_titleHeight(std::max(QFontMetrics(font).height() + 10, smallestTitleHeight))
{
}

TitleBar::Window TitleBar::framed(const QWindow &window)
{
    // Filled by position, so the order must follow the fields of Window. Equal minimum and maximum
    // sizes mark a window that keeps its size.
    return {window.title(),
            window.icon(),
            window.flags(),
            window.minimumSize() == window.maximumSize(),
            window.windowStates().testFlag(Qt::WindowMaximized),
            QGuiApplication::focusWindow() == &window};
}

QMargins TitleBar::margins() const
{
    const int side = int(border);
    return {side, m_titleHeight, side, side};
}

qreal TitleBar::titleHeight() const
{
    return m_titleHeight;
}

// Minimise and maximise only where the window asks for them, as an X11 window manager offers
// them; a window that keeps its size is never maximised.
QList<Part> TitleBar::buttons(const Window &window)
{
    // The order is the layout: buttonRect() counts places from the right by index, so Close stays
    // outermost and a button left out leaves no hole.
    QList<Part> buttons;
    if (window.flags & Qt::WindowCloseButtonHint)
        buttons.append(Part::Close);
    if ((window.flags & Qt::WindowMaximizeButtonHint) && !window.keepsItsSize)
        buttons.append(Part::Maximise);
    if (window.flags & Qt::WindowMinimizeButtonHint)
        buttons.append(Part::Minimise);
    return buttons;
}

QRectF TitleBar::buttonRect(const Window &window, Part button, QSizeF frameSize) const
{
    const qsizetype index = buttons(window).indexOf(button);
    if (index < 0)
        return {};
    const qreal side = titleHeight() - 2 * border;
    // With a bar 24 high and a frame 300 wide, side is 16: the first button spans 277 to 293, the
    // second 258 to 274, the third 239 to 255.
    const qreal right = frameSize.width() - border - gap / 2 - qreal(index) * (side + gap / 2);
    return {right - side, (titleHeight() - side) / 2, side, side};
}

QRectF TitleBar::iconRect() const
{
    return {border + gap, (titleHeight() - iconSide) / 2, iconSide, iconSide};
}

QRectF TitleBar::captionRect(const Window &window, QSizeF frameSize) const
{
    const qreal left = window.icon.isNull() ? border + gap : iconRect().right() + gap;
    qreal right = frameSize.width() - border - gap;
    // The leftmost button sets the limit: if it starts at 239, the caption ends at 233. In a frame
    // too narrow the width becomes 0, not negative.
    for (Part button : buttons(window))
        right = std::min(right, buttonRect(window, button, frameSize).left() - gap);
    return {left, 0, std::max(right - left, qreal(0)), titleHeight()};
}

QString TitleBar::shownCaption(const Window &window, QSizeF frameSize) const
{
    const int width = int(captionRect(window, frameSize).width());
    return QFontMetrics(m_font).elidedText(window.caption, Qt::ElideRight, width);
}

TitleBar::Hit TitleBar::hit(const Window &window, QPointF point, QSizeF frameSize) const
{
    // The order of the tests matters. The borders come before the buttons and the bar because the
    // top border lies inside the bar. Where the window may not be resized, that strip moves it
    // instead, and the borders below the bar do nothing.
    if (frameRect(frameSize).marginsRemoved(margins().toMarginsF()).contains(point))
        return {Part::Window, {}};
    if (mayResize(window)) {
        if (const Qt::Edges edges = edgesAt(point, frameSize))
            return {Part::Resize, edges};
    }
    for (Part button : buttons(window)) {
        if (buttonRect(window, button, frameSize).contains(point))
            return {button, {}};
    }
    if (point.y() < titleHeight())
        return {Part::Move, {}};
    return {Part::Nothing, {}};
}

// The active window's bar in the selection's colours, as X11 desktops mark it; another's in the
// window's own, darker, its caption still readable.
void TitleBar::paint(QPainter &painter, const Window &window, QSizeF frameSize, const QPalette &palette) const
{
    const QColor background = window.active ? palette.color(QPalette::Active, QPalette::Highlight)
                                            : palette.color(QPalette::Inactive, QPalette::Window).darker(115);
    const QColor text = window.active ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                      : mixed(palette.color(QPalette::Inactive, QPalette::WindowText), background);
    const QRectF frame = frameRect(frameSize);
    const QRectF inside = frame.marginsRemoved(margins().toMarginsF());

    painter.save();
    // Four strips that do not overlap, rather than one filled frame, leave the window's content
    // unpainted.
    painter.fillRect(QRectF(frame.topLeft(), QPointF(frame.right(), inside.top())), background);
    painter.fillRect(QRectF(QPointF(frame.left(), inside.bottom()), frame.bottomRight()), background);
    painter.fillRect(QRectF(QPointF(frame.left(), inside.top()), QPointF(inside.left(), inside.bottom())), background);
    painter.fillRect(QRectF(QPointF(inside.right(), inside.top()), QPointF(frame.right(), inside.bottom())), background);
    painter.setPen(QPen(background.darker(150), 1));
    // Half a pixel inwards centres the 1 pixel pen on the outermost pixels, which keeps the line
    // sharp and inside the frame.
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));

    if (!window.icon.isNull())
        window.icon.paint(&painter, iconRect().toRect());
    painter.setFont(m_font);
    painter.setPen(text);
    painter.drawText(captionRect(window, frameSize), Qt::AlignLeft | Qt::AlignVCenter,
                     shownCaption(window, frameSize));
    // Turned on only for the buttons, whose diagonals need smoothing; restore() puts the caller's
    // settings back.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(text, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (Part button : buttons(window))
        paintButton(painter, button, buttonRect(window, button, frameSize));
    painter.restore();
}

} // namespace titlebar
