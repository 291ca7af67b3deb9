#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;
class QWindow;

namespace titlebar {

/// What a point of a window's frame does when the player presses on it.
enum class Part {
    Window,    ///< inside the frame: the window's own
    Nothing,   ///< the border of a window that keeps its size
    Move,      ///< the title bar's free part
    Resize,    ///< a border or corner, by `TitleBar::Hit::edges`
    Close,
    Maximise,
    Minimise,
};

/// The frame that the editor draws around each of its windows where the desktop leaves that to
/// the program: a title bar with the caption's start and the buttons the window's flags ask for,
/// and a border to resize it by where its size may change. Plain geometry and drawing, in the
/// frame's coordinates (its top left corner is 0,0), so that a test drives it offscreen.
class TitleBar
{
public:
    /// How a window asks to be framed.
    struct Window
    {
        QString caption;
        QIcon icon;
        Qt::WindowFlags flags;
        bool keepsItsSize = false;
        bool maximised = false;
        bool active = true;
    };

    struct Hit
    {
        Part part = Part::Window;
        Qt::Edges edges;
        friend bool operator==(const Hit &, const Hit &) = default;
    };

    /// What a window of Qt's asks of its frame now: a window whose smallest and largest sizes
    /// are one keeps its size; the one with the keyboard is the active one.
    [[nodiscard]] static Window framed(const QWindow &window);

    explicit TitleBar(const QFont &font);

    /// The frame's width on each side of the window, the title bar at the top.
    [[nodiscard]] QMargins margins() const;

    /// The buttons, from the right edge leftwards.
    [[nodiscard]] static QList<Part> buttons(const Window &window);
    [[nodiscard]] QRectF buttonRect(const Window &window, Part button, QSizeF frameSize) const;
    [[nodiscard]] QRectF captionRect(const Window &window, QSizeF frameSize) const;
    /// The caption as it fits the title bar: its start kept, its end elided.
    [[nodiscard]] QString shownCaption(const Window &window, QSizeF frameSize) const;

    [[nodiscard]] Hit hit(const Window &window, QPointF point, QSizeF frameSize) const;

    /// Draws the frame onto a painter over the whole frame, the window's area left as it is.
    void paint(QPainter &painter, const Window &window, QSizeF frameSize, const QPalette &palette) const;

private:
    [[nodiscard]] QRectF iconRect() const;
    [[nodiscard]] qreal titleHeight() const;

    QFont m_font;
    int m_titleHeight;
};

} // namespace titlebar
