/*
 * Checks that the window picks the largest font size at which its texts still fit the fixed
 * layout, under several desktop fonts. textsFitTheLayout sets the application font, builds the
 * editor and has misfits list the texts that overflow: there must be none at the chosen size and
 * at least one when the font is a pixel larger.
 */
#include "editorfixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>

namespace {

// Both fields are object names for findChild. Each must belong to a child of the window, as the
// helpers use what is found directly.
struct LabelBeside
{
    QString label;
    QString neighbour;
};

// Each label and the control to its right in the same row of the layout.
const QList<LabelBeside> labelsBeside{
    {"lblName(0)", "Text3"},   {"lblName(1)", "Text1"},    {"lblName(2)", "Text2"},    {"lblName(3)", "plyr"},
    {"lblInfo(0)", "cmdLoad"}, {"lblInfo(1)", "cmdAbout"}, {"lblInfo(2)", "cmdAbout"},
};

// With a label at x 8 and a box at 48, a label 38 wide leaves 2 pixels and passes; at 39 it leaves
// 1 and counts as a misfit.
constexpr int clearanceNeeded = 2;

// The pixels from the end of the label's text, to which it sizes itself, to the control beside it.
int clearance(const QWidget &window, const LabelBeside &pair)
{
    const QLabel *label = window.findChild<QLabel *>(pair.label);
    return window.findChild<QWidget *>(pair.neighbour)->x() - (label->x() + label->width());
}

QString describe(const QWidget &window, const LabelBeside &pair)
{
    return QStringLiteral("\"%1\" %2 px from %3")
        .arg(window.findChild<QLabel *>(pair.label)->text())
        .arg(clearance(window, pair))
        .arg(pair.neighbour);
}

QString allClearances(const QWidget &window)
{
    QStringList lines;
    for (const LabelBeside &pair : labelsBeside)
        lines += describe(window, pair);
    return lines.join(QStringLiteral(", "));
}

QRect insideOf(const QLineEdit *box)
{
    // QLineEdit's own initStyleOption is protected, so the option is filled in here. The style
    // takes the frame width off the rectangle, which leaves the area for text.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    return box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
}

QRect insideOf(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// Every text of the window that does not fit its place, one line each.
QStringList misfits(const QWidget &window)
{
    QStringList problems;
    for (const LabelBeside &pair : labelsBeside) {
        if (clearance(window, pair) < clearanceNeeded)
            problems += describe(window, pair);
    }
    for (const QLineEdit *box : window.findChildren<QLineEdit *>()) {
        // Height alone is checked, since what a box holds varies in length.
        if (box->fontMetrics().height() > insideOf(box).height())
            problems += QStringLiteral("%1 has no room for a line").arg(box->objectName());
    }
    for (const QPushButton *button : window.findChildren<QPushButton *>()) {
        // TextShowMnemonic leaves the & of an access key out of the measure: &Load is as wide as
        // Load.
        const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        const QRect inside = insideOf(button);
        if (caption.width() > inside.width() || caption.height() > inside.height())
            problems += QStringLiteral("%1 has no room for \"%2\"").arg(button->objectName(), button->text());
    }
    const QLabel *status = window.findChild<QLabel *>(QStringLiteral("Status"));
    if (status->fontMetrics().height() > status->contentsRect().height())
        problems += QStringLiteral("the status line has no room for a line");
    return problems;
}

QFont desktopFont(const QString &family, int points, int weight = QFont::Normal, int stretch = QFont::Unstretched)
{
    QFont font(family, points, weight);
    font.setStretch(stretch);
    return font;
}

} // namespace

class tst_WindowFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void textsFitTheLayout_data();
    void textsFitTheLayout();

private:
    QFont m_applicationFont;
};

void tst_WindowFont::initTestCase()
{
    // Taken before a row changes the font; cleanup puts it back after each row, passed or failed.
    m_applicationFont = QApplication::font();
    // Qt reads the scale factor once, at start; this makes sure it measures at the one asked for.
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    // With the variable unset the ratio must be 1; with 1.5 it must be 1.5.
    QCOMPARE(qApp->devicePixelRatio(), scale.isEmpty() ? 1.0 : scale.toDouble());
}

void tst_WindowFont::cleanup()
{
    QApplication::setFont(m_applicationFont);
}

void tst_WindowFont::textsFitTheLayout_data()
{
    QTest::addColumn<QFont>("desktop");

    QTest::newRow("toolkit-default") << QApplication::font();
    QTest::newRow("dejavu-sans-9pt") << desktopFont("DejaVu Sans", 9);
    QTest::newRow("dejavu-sans-7pt") << desktopFont("DejaVu Sans", 7);
    QTest::newRow("dejavu-sans-14pt") << desktopFont("DejaVu Sans", 14);
    QTest::newRow("dejavu-sans-bold") << desktopFont("DejaVu Sans", 9, QFont::Bold);
    QTest::newRow("dejavu-sans-condensed") << desktopFont("DejaVu Sans", 9, QFont::Normal, QFont::ExtraCondensed);
    QTest::newRow("dejavu-serif") << desktopFont("DejaVu Serif", 9);
    QTest::newRow("dejavu-sans-mono") << desktopFont("DejaVu Sans Mono", 9);
}

void tst_WindowFont::textsFitTheLayout()
{
    QFETCH(QFont, desktop);
    // Must come before the fixture, so that the window finds this font when it is built.
    QApplication::setFont(desktop);

    EditorFixture editor;
    QWidget &window = *editor.window;
    const QFont chosen = window.font();
    qInfo("%s at %d px: %s", qPrintable(QFontInfo(chosen).family()), chosen.pixelSize(),
          qPrintable(allClearances(window)));

    // Family, weight and stretch must come from the desktop. Size is left out, as the window sets
    // its own in pixels.
    QCOMPARE(QFontInfo(chosen).family(), QFontInfo(desktop).family());
    QCOMPARE(chosen.family(), desktop.family());
    QCOMPARE(chosen.weight(), desktop.weight());
    QCOMPARE(chosen.stretch(), desktop.stretch());
    const QStringList problems = misfits(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

    // The largest size that fits: one pixel more, and something does not.
    QFont larger = chosen;
    // A window that simply chose a tiny font would pass the check above. If 12 was chosen, 13 has
    // to overflow somewhere.
    larger.setPixelSize(chosen.pixelSize() + 1);
    window.setFont(larger);
    // Labels keep their old size when the font changes, so without adjustSize their clearances
    // would still be those of the smaller font. Boxes and buttons need no such step: misfits reads
    // their font metrics afresh.
    for (const LabelBeside &pair : labelsBeside)
        window.findChild<QLabel *>(pair.label)->adjustSize();
    QVERIFY2(!misfits(window).isEmpty(), qPrintable(allClearances(window)));
}

QTEST_MAIN(tst_WindowFont)
#include "tst_windowfont.moc"
