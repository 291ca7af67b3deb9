/*
 * Checks the title bar's geometry, hit testing, caption cutting and painting, and the choice of
 * the folder its plugin is loaded from. Tests of buttons and presses show a real window, have
 * TitleBar::framed describe it, and ask about points in a frame grown by the bar's margins.
 * Caption and painting tests use a hand-made description instead, so they set the frame size
 * themselves. The plugin tests need no window: they build a temporary folder tree and compare what
 * platform::chooseTitleBar picks from it. Each test reads its inputs and expected results from the
 * row its _data slot added.
 */
#include "desktopplatform.h"
#include "editorfixture.h"
#include "titlebar.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QWindow>

#include <memory>

using titlebar::Part;
using titlebar::TitleBar;

// Both types are columns in the tables below. The macro has to stand at global scope, so it comes
// before the unnamed namespace opens.
Q_DECLARE_METATYPE(titlebar::Part)
Q_DECLARE_METATYPE(Qt::Edges)

namespace {

// The editor's windows, and a dialog of the kind that may be maximised.
enum class Shown { MainWindow, AboutBox, LoadDialog, ResizableDialog, FixedDialogWithMaximise };

// Holds one shown window for the length of a test. Either m_editor or m_own owns the widget, and
// m_widget points at it whichever it is, so the rest of the class needs no case for the main
// window.
class Window
{
public:
    explicit Window(Shown shown)
    {
        switch (shown) {
        case Shown::MainWindow:
            m_editor = std::make_unique<EditorFixture>();
            // Borrowed from the fixture, which keeps ownership. m_own stays empty here, so the
            // check after the switch leaves this pointer alone.
            m_widget = m_editor->window.get();
            break;
        case Shown::AboutBox:
            m_own.reset(new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Korvanth II - SGE"),
                                        QStringLiteral("Korvanth II - SGE"), QMessageBox::Ok));
            break;
        case Shown::LoadDialog: {
            auto *dialog = new QFileDialog(nullptr, QStringLiteral("Please find your Savegame."));
            // Set before the dialog is shown. A native dialog would be drawn by the platform,
            // leaving no Qt window of this widget to frame and measure.
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            m_own.reset(dialog);
            break;
        }
        case Shown::ResizableDialog:
            m_own.reset(new QDialog(nullptr, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
            m_own->resize(400, 300);
            break;
        case Shown::FixedDialogWithMaximise:
            // The same flags as the resizable dialog, so the fixed size alone accounts for any
            // difference between the two in the tests.
            m_own.reset(new QDialog(nullptr, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
            m_own->setFixedSize(400, 300);
            break;
        }
        if (m_own)
            m_widget = m_own.get();
        // A top-level widget has no window handle until its native window is created, which
        // showing it does. window() dereferences that handle, so this must happen in the
        // constructor.
        m_widget->show();
    }

    // The reference is good only while this object lives, so the tests keep their Window in a
    // local variable until the last check.
    [[nodiscard]] QWindow &window() const { return *m_widget->windowHandle(); }

private:
    std::unique_ptr<EditorFixture> m_editor;
    std::unique_ptr<QWidget> m_own;
    QWidget *m_widget = nullptr;
};

QSizeF frameSizeOf(const TitleBar &titleBar, const QWindow &window)
{
    // Adds left and right margins to the width, top and bottom to the height. Margins of 5, 25, 5
    // and 5 (left, top, right, bottom) would turn a 400 by 300 window into a 410 by 330 frame.
    return window.size().grownBy(titleBar.margins());
}

// The editor's caption with a save open, long enough to be cut in its window.
const QString longCaption = QStringLiteral("Korvanth II - SGE - File not been modified");

TitleBar::Window fixedToolWindow(const QString &caption)
{
    // The flags ask for a close box but no maximise box, so Part::Close is the button the painting
    // test looks up with this description.
    return {caption, {}, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, true, false, true};
}

// Where on a frame a press lands.
enum class Place { CloseBox, MaximiseBox, Caption, LeftBorder, TopBorder, BottomRightCorner, Inside };

// Points are in frame coordinates, with the origin at the outer top left corner of the borders
// rather than of the window's contents. `size` must therefore be the whole frame's size.
QPointF pointAt(Place place, const TitleBar &titleBar, const TitleBar::Window &window, QSizeF size)
{
    const QMargins margins = titleBar.margins();
    switch (place) {
    case Place::CloseBox:
        return titleBar.buttonRect(window, Part::Close, size).center();
    case Place::MaximiseBox:
        return titleBar.buttonRect(window, Part::Maximise, size).center();
    case Place::Caption:
        return {margins.left() + 30.0, margins.top() / 2.0};
    case Place::LeftBorder:
        return {1, size.height() / 2};
    case Place::TopBorder:
        return {size.width() / 2, 1};
    case Place::BottomRightCorner:
        // One pixel in from both far edges, so that the point is still on the frame: a 410 by 330
        // frame gives (409, 329).
        return {size.width() - 1, size.height() - 1};
    case Place::Inside:
        return {size.width() / 2, size.height() / 2};
    }
    return {};
}

// Makes a folder with the title bar's plugin in it.
void holdTitleBar(const QString &folder)
{
    // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test goes on.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/wayland-decoration-client")));
    QFile plugin(folder + QStringLiteral("/wayland-decoration-client/libkrv2sge-titlebar.so"));
    // Opening for writing creates the file, and it stays empty: the rows that expect the plugin to
    // be taken rely on its being there, not on its contents.
    QVERIFY(plugin.open(QIODevice::WriteOnly));
}

} // namespace

// Qt Test runs each slot once for every row added by the slot of the same name ending in _data, so
// a new test with rows needs both names to match.
class TitleBarTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonsAreThoseTheWindowAsksFor_data();
    void buttonsAreThoseTheWindowAsksFor();
    void captionKeepsItsStart_data();
    void captionKeepsItsStart();
    void pressesLandOnWhatTheyHit_data();
    void pressesLandOnWhatTheyHit();
    void drawsAtTheBuffersScale_data();
    void drawsAtTheBuffersScale();
    void takenOnlyByTheQtItWasBuiltWith_data();
    void takenOnlyByTheQtItWasBuiltWith();
};

void TitleBarTest::buttonsAreThoseTheWindowAsksFor_data()
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QList<Part>>("buttons");
    QTest::newRow("main-window") << Shown::MainWindow << QList{Part::Close};
    QTest::newRow("about-box") << Shown::AboutBox << QList{Part::Close};
    QTest::newRow("load-dialog") << Shown::LoadDialog << QList{Part::Close};
    // The order counts as well as the members: Close comes first because it is the rightmost, and
    // the test walks the list leftwards from the frame's edge.
    QTest::newRow("resizable-dialog-with-maximise")
        << Shown::ResizableDialog << QList{Part::Close, Part::Maximise};
    QTest::newRow("fixed-dialog-with-maximise") << Shown::FixedDialogWithMaximise << QList{Part::Close};
}

void TitleBarTest::buttonsAreThoseTheWindowAsksFor()
{
    QFETCH(Shown, shown);
    QFETCH(QList<Part>, buttons);
    const Window window(shown);
    const TitleBar titleBar(QApplication::font());
    const TitleBar::Window framed = TitleBar::framed(window.window());
    QCOMPARE(TitleBar::buttons(framed), buttons);
    // From the right edge leftwards, the caption left of them all, within the title bar.
    const QSizeF size = frameSizeOf(titleBar, window.window());
    // The limit that the next box may not cross. It starts at the frame's right edge and moves to
    // the left edge of each box checked, so overlapping boxes or a wrong order fail.
    qreal right = size.width();
    for (Part button : buttons) {
        const QRectF rect = titleBar.buttonRect(framed, button, size);
        QVERIFY(rect.right() <= right);
        QVERIFY(rect.top() >= 0 && rect.bottom() <= titleBar.margins().top());
        // Ties the two halves together: the place where a box is laid out must also be the place
        // where a press finds it.
        QCOMPARE(titleBar.hit(framed, rect.center(), size).part, button);
        right = rect.left();
    }
    // After the loop `right` is the left edge of the leftmost box, so the caption may touch the
    // boxes but not run under them.
    QVERIFY(titleBar.captionRect(framed, size).right() <= right);
}

void TitleBarTest::captionKeepsItsStart_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    QTest::newRow("long-at-220-pixels") << longCaption << 220 << false;
    QTest::newRow("long-at-120-pixels") << longCaption << 120 << false;
    QTest::newRow("long-at-800-pixels") << longCaption << 800 << true;
    QTest::newRow("short") << QStringLiteral("Korvanth II - SGE") << 297 << true;
}

void TitleBarTest::captionKeepsItsStart()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(bool, whole);
    const TitleBar titleBar(QApplication::font());
    const TitleBar::Window window = fixedToolWindow(caption);
    const QSizeF size(width, 200);
    const QString shown = titleBar.shownCaption(window, size);
    if (whole) {
        QCOMPARE(shown, caption);
        // What follows holds only for a caption that was cut, since it expects an ellipsis at the
        // end.
        return;
    }
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // At least four letters must survive besides the ellipsis, which is one character. "Korvanth…"
    // passes: it has nine characters, and without the last one it is how the full caption begins.
    QVERIFY2(shown.size() > 4 && caption.startsWith(shown.chopped(1)), qPrintable(shown));
    QVERIFY(QFontMetricsF(QApplication::font()).horizontalAdvance(shown) <= titleBar.captionRect(window, size).width());
    // It starts at the left, after the border, and ends before the close box.
    QVERIFY(titleBar.captionRect(window, size).left() < 15);
}

void TitleBarTest::pressesLandOnWhatTheyHit_data()
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<Place>("place");
    QTest::addColumn<Part>("part");
    QTest::addColumn<Qt::Edges>("edges");
    QTest::newRow("main-window-close-box") << Shown::MainWindow << Place::CloseBox << Part::Close << Qt::Edges();
    QTest::newRow("main-window-caption") << Shown::MainWindow << Place::Caption << Part::Move << Qt::Edges();
    // The same point on a resizable dialog gives Resize with the top edge. Here the window is not
    // resizable, so the top border acts as part of the bar and moves it, while the other borders
    // do nothing.
    QTest::newRow("main-window-top-border") << Shown::MainWindow << Place::TopBorder << Part::Move << Qt::Edges();
    QTest::newRow("main-window-left-border") << Shown::MainWindow << Place::LeftBorder << Part::Nothing << Qt::Edges();
    QTest::newRow("main-window-corner") << Shown::MainWindow << Place::BottomRightCorner << Part::Nothing << Qt::Edges();
    QTest::newRow("main-window-inside") << Shown::MainWindow << Place::Inside << Part::Window << Qt::Edges();
    QTest::newRow("dialog-maximise-box")
        << Shown::ResizableDialog << Place::MaximiseBox << Part::Maximise << Qt::Edges();
    QTest::newRow("dialog-caption") << Shown::ResizableDialog << Place::Caption << Part::Move << Qt::Edges();
    // The edge is wrapped in Qt::Edges because a value must have exactly its column's type, and a
    // bare Qt::LeftEdge is a Qt::Edge.
    QTest::newRow("dialog-left-border")
        << Shown::ResizableDialog << Place::LeftBorder << Part::Resize << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("dialog-top-border")
        << Shown::ResizableDialog << Place::TopBorder << Part::Resize << Qt::Edges(Qt::TopEdge);
    // The parentheses are needed: << binds tighter than |, so without them the bottom edge alone
    // would be streamed into the row.
    QTest::newRow("dialog-corner") << Shown::ResizableDialog << Place::BottomRightCorner << Part::Resize
                                   << (Qt::BottomEdge | Qt::RightEdge);
    QTest::newRow("load-dialog-corner")
        << Shown::LoadDialog << Place::BottomRightCorner << Part::Resize << (Qt::BottomEdge | Qt::RightEdge);
    QTest::newRow("about-box-left-border") << Shown::AboutBox << Place::LeftBorder << Part::Nothing << Qt::Edges();
}

void TitleBarTest::pressesLandOnWhatTheyHit()
{
    QFETCH(Shown, shown);
    QFETCH(Place, place);
    QFETCH(Part, part);
    QFETCH(Qt::Edges, edges);
    const Window window(shown);
    const TitleBar titleBar(QApplication::font());
    const TitleBar::Window framed = TitleBar::framed(window.window());
    const QSizeF size = frameSizeOf(titleBar, window.window());
    const TitleBar::Hit hit{part, edges};
    // Part and edges are compared as one value, so a press that finds the right part but reports
    // stray edges fails too.
    QCOMPARE(titleBar.hit(framed, pointAt(place, titleBar, framed, size), size), hit);
}

void TitleBarTest::drawsAtTheBuffersScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

void TitleBarTest::drawsAtTheBuffersScale()
{
    QFETCH(qreal, scale);
    const TitleBar titleBar(QApplication::font());
    const TitleBar::Window window = fixedToolWindow(longCaption);
    const QSize size(305, 220);
    // `size` is in logical pixels and the buffer in device pixels: at 2x, 305 by 220 becomes 610
    // by 440.
    QImage buffer(size * scale, QImage::Format_ARGB32_Premultiplied);
    // Has to be set before the painter begins, so that painting in logical coordinates covers the
    // whole of the larger buffer.
    buffer.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels. Clearing it is what lets the alpha check in the middle
    // show that paint() left the window's area alone.
    buffer.fill(Qt::transparent);
    const QPalette palette = QApplication::palette();
    {
        // The inner scope ends the painter before any pixel is read back.
        QPainter painter(&buffer);
        titleBar.paint(painter, window, size, palette);
    }
    // Takes a logical point to its device pixel, rounding to the nearest: (152.5, 2.5) reads pixel
    // (305, 5) at 2x and (153, 3) at 1x.
    const auto pixel = [&](QPointF point) { return buffer.pixelColor((point * scale).toPoint()); };
    const QColor bar = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    // The bar and the borders fill the frame's whole buffer; the window's own area stays clear.
    QCOMPARE(pixel({size.width() / 2.0, 2.5}), bar);
    QCOMPARE(pixel({size.width() - 2.5, size.height() - 2.5}), bar);
    QCOMPARE(pixel({size.width() / 2.0, size.height() / 2.0}).alpha(), 0);
    // The close box's cross, at its middle, in the caption's colour.
    QCOMPARE(pixel(titleBar.buttonRect(window, Part::Close, size).center()), text);
    // The caption's letters, as many device pixels for each letter pixel as the scale's square.
    const QRectF caption = titleBar.captionRect(window, size);
    // Counts every device pixel that is not exactly the bar's colour, so the blended edges of
    // smoothed letters count as well.
    int lettered = 0;
    for (int y = int(caption.top() * scale); y < int(caption.bottom() * scale); ++y) {
        for (int x = int(caption.left() * scale); x < int(caption.right() * scale); ++x)
            lettered += buffer.pixelColor(x, y) != bar;
    }
    const qreal perLogicalPixel = lettered / (caption.width() * caption.height());
    // The bounds are 0.1 to 0.9 at 1x and 0.4 to 3.6 at 2x, where four device pixels make one
    // logical pixel. A missing caption gives 0, and an area wholly unlike the bar gives 1 or 4;
    // both fall outside.
    QVERIFY2(perLogicalPixel > 0.1 * scale * scale && perLogicalPixel < 0.9 * scale * scale,
             qPrintable(QString::number(perLogicalPixel)));
}

void TitleBarTest::takenOnlyByTheQtItWasBuiltWith_data()
{
    QTest::addColumn<QByteArray>("runningQt");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("playerNamesADecoration");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("named");
    // The version this test was compiled with, so the rows follow whichever Qt builds them.
    const QByteArray built(QT_VERSION_STR);
    const QVersionNumber version = QVersionNumber::fromString(QLatin1StringView(built));
    const QByteArray nextPatch =
        QVersionNumber(version.majorVersion(), version.minorVersion(), version.microVersion() + 1).toString().toLatin1();
    const QByteArray nextMinor = QVersionNumber(version.majorVersion(), version.minorVersion() + 1, 0).toString().toLatin1();
    QTest::newRow("build") << built << QStringLiteral("bin/titlebar") << false << true << true;
    QTest::newRow("installed") << built << QStringLiteral("lib/krv2sge") << false << true << true;
    // The plugin's folder is still expected when the player names a decoration; only `named` turns
    // false.
    QTest::newRow("player-names-a-decoration") << built << QStringLiteral("bin/titlebar") << true << true << false;
    QTest::newRow("another-patch-of-qt") << nextPatch << QStringLiteral("bin/titlebar") << false << false << false;
    QTest::newRow("another-qt") << nextMinor << QStringLiteral("lib/krv2sge") << false << false << false;
    // An empty holder makes the test skip creating any plugin, leaving just the bin folder.
    QTest::newRow("no-plugin") << built << QString() << false << false << false;
    // The plugin does exist in this row, but in a folder that must not be searched, so finding it
    // there would be a failure.
    QTest::newRow("plugin-elsewhere") << built << QStringLiteral("lib/qt6/plugins") << false << false << false;
}

void TitleBarTest::takenOnlyByTheQtItWasBuiltWith()
{
    QFETCH(QByteArray, runningQt);
    QFETCH(QString, holder);
    QFETCH(bool, playerNamesADecoration);
    QFETCH(bool, taken);
    QFETCH(bool, named);
    const QTemporaryDir root;
    QVERIFY(root.isValid());
    // A program in bin/ with its libraries' folder beside: as installed, and as the build has it.
    const QString program = root.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(program));
    if (!holder.isEmpty())
        holdTitleBar(root.filePath(holder));
    const platform::TitleBarChoice choice = platform::chooseTitleBar(runningQt.constData(), program, playerNamesADecoration);
    // The folder expected is the holder itself, not the wayland-decoration-client folder inside
    // it. Where nothing is taken the path is an empty string.
    const platform::TitleBarChoice expected{taken ? QDir::cleanPath(root.filePath(holder)) : QString(), named};
    QCOMPARE(choice, expected);
}

// Creates the QApplication before any test runs, which the widgets, fonts and palette used above
// depend on.
QTEST_MAIN(TitleBarTest)
#include "tst_titlebar.moc"
