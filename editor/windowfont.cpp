#include "windowfont.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

#include <algorithm>
#include <array>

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

void useFont(QWidget &window, const QFont &font)
{
    window.setFont(font);
    // The labels size themselves to their text.
    for (const LabelBeside &pair : labelsBeside)
        child<QLabel>(window, pair.label).adjustSize();
}

bool labelsStandClear(const QWidget &window)
{
    return std::all_of(labelsBeside.begin(), labelsBeside.end(), [&window](const LabelBeside &pair) {
        const QLabel &label = child<QLabel>(window, pair.label);
        return label.x() + label.width() + labelClearance <= child<QWidget>(window, pair.neighbour).x();
    });
}

// A box shows one line of text in the room inside its frame; a longer text scrolls.
bool holdsALine(const QLineEdit *box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return box->fontMetrics().height() <= inside.height();
}

bool holdsItsCaption(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = button->text();
    const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return caption.width() <= inside.width() && caption.height() <= inside.height();
}

bool textsFit(const QWidget &window)
{
    const QList<QLineEdit *> boxes = window.findChildren<QLineEdit *>();
    const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
    const QLabel &statusLine = child<QLabel>(window, statusLineName);
    return labelsStandClear(window) && std::all_of(boxes.begin(), boxes.end(), holdsALine)
           && std::all_of(buttons.begin(), buttons.end(), holdsItsCaption)
           && statusLine.fontMetrics().height() <= statusLine.contentsRect().height();
}

} // namespace

void fitFontToLayout(QWidget &window)
{
    QFont font = window.font();
    // A font larger than the status line is high cannot fit a line of text into it.
    for (int pixels = child<QLabel>(window, statusLineName).height(); pixels > 0; --pixels) {
        font.setPixelSize(pixels);
        useFont(window, font);
        if (textsFit(window))
            return;
    }
}

} // namespace editor
