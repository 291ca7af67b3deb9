#include "windowfont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace editor {

namespace {

// Pixels at 96 dots per inch between the end of a label's text and the control to its right.
constexpr int labelClearance = 2;

struct LabelBeside
{
    const char *label;
    const char *neighbour;
};

// Every label of the window, with the box or button to its right in the same row.
constexpr std::array<LabelBeside, 7> labelsBeside{{
    {"lblName(0)", "Text3"},
    {"lblName(1)", "Text1"},
    {"lblName(2)", "Text2"},
    {"lblName(3)", "plyr"},
    {"lblInfo(0)", "cmdLoad"},
    {"lblInfo(1)", "cmdAbout"},
    {"lblInfo(2)", "cmdAbout"},
}};

const char *const statusLineName = "Status";

template<typename Widget>
Widget &child(const QWidget &window, const char *name)
{
    auto *widget = window.findChild<Widget *>(QLatin1String(name));
    Q_ASSERT(widget);
    return *widget;
}

// The pixels one text takes in one direction, against those the layout leaves it.
struct Demand
{
    int needed;
    int room;
};

// What a control's text would be drawn in if the window had the font: a control keeps what its
// own class's font sets and the window's does not.
QFontMetrics metricsWith(const QWidget &control, const QFont &windowFont)
{
    return QFontMetrics(windowFont.resolve(control.font()));
}

// A label sizes itself to its text and must end clear of the control beside it.
Demand labelWidth(const QWidget &window, const LabelBeside &pair, const QFont &font)
{
    const QLabel &label = child<QLabel>(window, pair.label);
    const QMargins margins = label.contentsMargins();
    const int room = child<QWidget>(window, pair.neighbour).x() - label.x() - labelClearance;
    return {metricsWith(label, font).size(0, label.text()).width(), room - margins.left() - margins.right()};
}

// A box shows one line of text in the room inside its frame; a longer text scrolls.
Demand lineHeight(const QLineEdit *box, const QFont &font)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return {metricsWith(*box, font).height(), inside.height()};
}

// A caption must fit inside the button both ways.
std::array<Demand, 2> captionSize(const QPushButton *button, const QFont &font)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = button->text();
    const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize caption = metricsWith(*button, font).size(Qt::TextShowMnemonic, button->text());
    return {{{caption.width(), inside.width()}, {caption.height(), inside.height()}}};
}

// Hands each text of the window, as it would be in the font, to `visit` until that returns false;
// true when every one was handed over. A size that does not fit is told by its first misfit.
template<typename Visit>
bool visitDemands(const QWidget &window, const QFont &font, Visit visit)
{
    for (const LabelBeside &pair : labelsBeside) {
        if (!visit(labelWidth(window, pair, font)))
            return false;
    }
    for (const QLineEdit *box : window.findChildren<QLineEdit *>()) {
        if (!visit(lineHeight(box, font)))
            return false;
    }
    for (const QPushButton *button : window.findChildren<QPushButton *>()) {
        const std::array<Demand, 2> caption = captionSize(button, font);
        if (!std::all_of(caption.begin(), caption.end(), visit))
            return false;
    }
    const QLabel &statusLine = child<QLabel>(window, statusLineName);
    return visit(Demand{metricsWith(statusLine, font).height(), statusLine.contentsRect().height()});
}

bool allFit(const QWidget &window, const QFont &font)
{
    return visitDemands(window, font, [](const Demand &demand) { return demand.needed <= demand.room; });
}

// Texts grow about in step with the font, so the tightest of them in the window's own font tells
// roughly which size fits; it saves loading the font at sizes that are not kept.
int guessedSize(const QWidget &window, const QFont &font)
{
    double scale = std::numeric_limits<double>::max();
    visitDemands(window, font, [&scale](const Demand &demand) {
        if (demand.needed > 0)
            scale = std::min(scale, double(demand.room) / demand.needed);
        return true;
    });
    return int(std::lround(QFontInfo(font).pixelSize() * scale));
}

// The largest size up to `largest` at which every text fits, walking from the guess; the smallest
// there is when none fits.
int largestFittingSize(const QWidget &window, QFont font, int guess, int largest)
{
    const auto fitsAt = [&](int pixels) {
        font.setPixelSize(pixels);
        return allFit(window, font);
    };
    int pixels = std::clamp(guess, 1, largest);
    if (fitsAt(pixels)) {
        while (pixels < largest && fitsAt(pixels + 1))
            ++pixels;
        return pixels;
    }
    while (pixels > 1) {
        --pixels;
        if (fitsAt(pixels))
            break;
    }
    return pixels;
}

} // namespace

void fitFontToLayout(QWidget &window)
{
    QFont font = window.font();
    // A font larger than the status line is high cannot fit a line of text into it.
    const int largest = child<QLabel>(window, statusLineName).height();
    font.setPixelSize(largestFittingSize(window, font, guessedSize(window, font), largest));
    window.setFont(font);
    // The labels size themselves to their text.
    for (const LabelBeside &pair : labelsBeside)
        child<QLabel>(window, pair.label).adjustSize();
}

} // namespace editor
