#include "desktopfonts.h"
#include "editorfixture.h"
#include "fontengine.h"
#include "qtplatform.h"
#include "savefixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

// The message boxes as the system's own Qt platform draws them, with the font engine that the
// program chooses at its start, as a player sees them: each letter of their texts must leave ink,
// at each scale that a player's screen may have. Under Wine, Qt's Windows font engine leaves out
// a capital I or a "!" at some sizes.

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

} // namespace

Q_DECLARE_METATYPE(Box)

class tst_DrawnLetters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxesDrawEveryLetter_data();
    void messageBoxesDrawEveryLetter();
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

int main(int argc, char *argv[])
{
    // As the program starts.
    QApplication application(argc, argv);
    platform::useSystemStandInsForDesktopFonts();
    platform::drawEveryLetter();
    tst_DrawnLetters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drawnletters.moc"
