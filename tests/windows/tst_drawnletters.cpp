#include "desktopfonts.h"
#include "editorfixture.h"
#include "fontengine.h"
#include "qtplatform.h"
#include "savefixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

#include <windows.h>

// The message boxes as the system's own Qt platform draws them, with the font engine that the
// program chooses at its start, as a player sees them: each letter of their texts must leave ink,
// at each scale that a player's screen may have. Under Wine, Qt's Windows font engine leaves out
// a capital I or a "!" at some sizes. The fonts that the player chose in Windows for each kind of
// control stay theirs.

namespace {

// The screens' scales that Windows offers, from 100 % to 200 %.
const QList<qreal> scales{1.0, 1.25, 1.5, 1.75, 2.0};

bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 250)
                return true;
        }
    }
    return false;
}

// The characters of `text` that `font` leaves without ink, each drawn alone at `scale`.
QString charactersWithoutInk(const QString &text, const QFont &font, qreal scale)
{
    QString missing;
    for (const QChar character : text) {
        if (character.isSpace() || missing.contains(character))
            continue;
        QImage image((QSizeF(64, 64) * scale).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(16, 40), QString(character));
        }
        if (!hasInk(image))
            missing += character;
    }
    return missing;
}

// The message boxes that the test opens: one of each style with a text that holds a capital I or a "!".
enum class Box { About, CloseQuestion, Error };

// A message box as it was shown: its text, its font and its picture.
struct ShownBox
{
    QString text;
    QFont font;
    QImage picture;
};

// The message box that `show` opens, looked at once it is up, then closed.
ShownBox boxShownBy(const std::function<void()> &show)
{
    ShownBox shown;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        auto *const box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        look.stop();
        auto *const label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        shown = {label->text(), label->font(), label->grab().toImage()};
        box->done(0);
    });
    look.start(20);
    show();
    return shown;
}

// The kinds of control whose fonts Qt takes from the desktop's metrics.
const QList<QByteArray> desktopFontClasses{"QMenu", "QMenuBar", "QMessageBox", "QTipLabel", "QStatusBar",
                                          "QMdiSubWindowTitleBar", "QDockWidgetTitle", "QAbstractItemView"};

using ClassFonts = QMap<QByteArray, QFont>;

ClassFonts classFonts()
{
    ClassFonts fonts;
    for (const QByteArray &className : desktopFontClasses)
        fonts.insert(className, QApplication::font(className.constData()));
    return fonts;
}

// As Windows' settings have them at the program's start, before it chooses the font engine.
ClassFonts &desktopClassFonts()
{
    static ClassFonts fonts;
    return fonts;
}

// A player's own font for menus and the status line, larger than the one for dialogs, as Windows'
// settings make it.
bool chooseLargerMenuAndStatusFonts()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    metrics.lfMenuFont.lfHeight = metrics.lfStatusFont.lfHeight = -21;
    return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != 0;
}

QFont hinted(QFont font, QFont::HintingPreference hinting)
{
    font.setHintingPreference(hinting);
    return font;
}

} // namespace

Q_DECLARE_METATYPE(Box)

class tst_DrawnLetters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxesDrawEveryLetter_data();
    void messageBoxesDrawEveryLetter();
    void desktopFontsOfEachKindOfControlStay();
};

void tst_DrawnLetters::initTestCase()
{
    // Offscreen, Qt would draw with its own engine whatever the program chose.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
}

void tst_DrawnLetters::messageBoxesDrawEveryLetter_data()
{
    QTest::addColumn<Box>("box");

    QTest::newRow("about-box") << Box::About;
    QTest::newRow("close-question") << Box::CloseQuestion;
    QTest::newRow("error-box") << Box::Error;
}

void tst_DrawnLetters::messageBoxesDrawEveryLetter()
{
    QFETCH(Box, box);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    savefixture::writeFile(folder.filePath(QStringLiteral("slot1.sav")), savefixture::numberedSave());
    platform::QtMessageBoxes messageBoxes;
    EditorFixture editor(&messageBoxes);
    editor.open(folder.filePath(QStringLiteral("slot1.sav")));
    editor.retype(QStringLiteral("Text1"), QStringLiteral("5"));

    const QString missingSave = folder.filePath(QStringLiteral("Missing!.sav"));
    const ShownBox shown = boxShownBy([&] {
        switch (box) {
        case Box::About:
            QTest::mouseClick(editor.button(QStringLiteral("cmdAbout")), Qt::LeftButton);
            break;
        case Box::CloseQuestion:
            editor.window->close();
            break;
        case Box::Error:
            editor.window->openNamedFile(missingSave, missingSave);
            break;
        }
    });

    const std::map<Box, QString> partOfTheText{{Box::About, QStringLiteral("Korvanth II - SGE")},
                                               {Box::CloseQuestion, QStringLiteral("modified!")},
                                               {Box::Error, QStringLiteral("Missing!.sav was not found.")}};
    QVERIFY2(shown.text.contains(partOfTheText.at(box)), qPrintable(shown.text));
    QVERIFY(hasInk(shown.picture));
    for (const qreal scale : scales) {
        const QString missing = charactersWithoutInk(shown.text, shown.font, scale);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 at %2 % draws no \"%3\"")
                                                   .arg(shown.font.family())
                                                   .arg(scale * 100)
                                                   .arg(missing)));
    }
}

// Only their hinting changes, to the one that has Qt draw with DirectWrite.
void tst_DrawnLetters::desktopFontsOfEachKindOfControlStay()
{
    const ClassFonts chosen = desktopClassFonts();
    QCOMPARE_GT(QFontInfo(chosen.value("QStatusBar")).pixelSize(), QFontInfo(chosen.value("QMessageBox")).pixelSize());
    for (auto font = chosen.cbegin(); font != chosen.cend(); ++font) {
        const QFont now = QApplication::font(font.key().constData());
        QCOMPARE(now.hintingPreference(), QFont::PreferNoHinting);
        QVERIFY2(hinted(now, font->hintingPreference()) == *font,
                 qPrintable(QStringLiteral("%1 was given %2, not %3")
                                .arg(font.key(), now.toString(), font->toString())));
    }
    // As the value boxes' context menu has it once shown.
    QMenu menu;
    menu.ensurePolished();
    QCOMPARE(QFontInfo(menu.font()).pixelSize(), QFontInfo(chosen.value("QMenu")).pixelSize());
}

int main(int argc, char *argv[])
{
    if (!chooseLargerMenuAndStatusFonts()) {
        qCritical("The desktop's fonts cannot be chosen: %s", qPrintable(qt_error_string()));
        return 1;
    }
    // As the program starts.
    QApplication application(argc, argv);
    platform::useSystemStandInsForDesktopFonts();
    desktopClassFonts() = classFonts();
    platform::drawEveryLetter();
    tst_DrawnLetters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drawnletters.moc"
