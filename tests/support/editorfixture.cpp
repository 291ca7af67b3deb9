/*
 * Drives the editor's real window with mouse clicks and key strokes, and reads its state back from
 * the widgets. Controls are found by object name, so the fixture's helpers depend on the names the
 * form gives them. A test queues its file choice and clicks Load through open(), changes values
 * with retype() and pressScrollKey(), then compares values() or the text lines of view().
 */
#include "editorfixture.h"

#include <QDir>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QTest>

QString openStatus(const QString &path)
{
    return QStringLiteral("File: ") + QDir::toNativeSeparators(path) + QStringLiteral(" is open");
}

bool onWindows()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

QString saveGamesNameFilter()
{
    return onWindows() ? QStringLiteral("KRV2 Savegames(*.sav) (*.sav)")
                       : QStringLiteral("KRV2 Savegames(*.sav) (*.[sS][aA][vV])");
}

// The window is the last member declared, so the scripted services it is handed exist before it
// and are destroyed after it.
EditorFixture::EditorFixture(platform::MessageBoxes *boxes)
    : window(std::make_unique<editor::frmMain>(
          editor::frmMain::Services{boxes ? *boxes : messageBoxes, fileChooser, programEnd, fileSystem}))
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("The window did not become active");
}

QString EditorFixture::status() const
{
    // The lookup gives null for an unknown name or another widget type, so a renamed label crashes
    // here.
    return control<QLabel>(QStringLiteral("Status"))->text();
}

QStringList EditorFixture::values() const
{
    return {box(QStringLiteral("Text1"))->text(), box(QStringLiteral("Text2"))->text(),
            box(QStringLiteral("Text3"))->text()};
}

QStringList EditorFixture::view() const
{
    QStringList lines{QStringLiteral("caption: ") + caption(), QStringLiteral("status: ") + status(),
                      QStringLiteral("player: %1, scroll bar: %2").arg(box(QStringLiteral("plyr"))->text()).arg(scrollBar()->value())};
    for (const char *name : {"Text1", "Text2", "Text3"}) {
        const QLineEdit *valueBox = box(QLatin1String(name));
        // The three texts are filled in by one arg() call, so a "%1" typed into a box is not taken
        // for a placeholder.
        lines += QStringLiteral("%1: %2 (%3)").arg(QLatin1String(name), valueBox->text(),
                                                  valueBox->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }
    lines += QStringLiteral("VScroll1 enabled: %1, cmdSave enabled: %2")
                 .arg(scrollBar()->isEnabled())
                 .arg(button(QStringLiteral("cmdSave"))->isEnabled());
    return lines;
}

void EditorFixture::open(const QString &path)
{
    // The answer must be queued before the click, which is delivered at once and runs the window's
    // handler before it returns.
    fileChooser.answers += path;
    QTest::mouseClick(button(QStringLiteral("cmdLoad")), Qt::LeftButton);
}

void EditorFixture::retype(const QString &boxName, const QString &text)
{
    QLineEdit *valueBox = box(boxName);
    valueBox->setFocus();
    valueBox->selectAll();
    // Deleting first makes the window see each text in between: "17" typed over "5" passes through
    // "", "1" and "17".
    QTest::keyClick(valueBox, Qt::Key_Delete);
    QTest::keyClicks(valueBox, text);
}

void EditorFixture::pressScrollKey(Qt::Key key)
{
    scrollBar()->setFocus();
    QTest::keyClick(scrollBar(), key);
}
