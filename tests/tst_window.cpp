/*
 * Drives the editor's main window through EditorFixture and checks what a user meets: the starting
 * state, the pixel layout, the keyboard, the modified mark and what screen readers are told. Qt
 * Test calls init and cleanup around every test function and every data row, so each starts with a
 * new window and no file open. Tests that need a file write one into the shared temporary folder
 * and open it through the fixture.
 */
#include "editorfixture.h"
#include "savefixture.h"

#include <QAccessible>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

using savefile::Resource;

class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startingState();
    void layout_data();
    void layout();
    void labelsShowTheirText_data();
    void labelsShowTheirText();
    void textIsMeasuredInAnInstalledFont();
    void windowIsAFixedSizeToolWindow();
    void tabCycleSkipsDisabledControls();
    void playerNumberRefusesTyping();
    void typingMarksTheFileAsModified();
    void typingAndDeletingStaysModified();
    void accessKeyPressesLoad();
    void screenReadersNameEveryControl_data();
    void screenReadersNameEveryControl();
    void statusLineOffersItsWholeText();

private:
    std::unique_ptr<EditorFixture> m_editor;
    // Lives as long as the test object, so tests share its files: two of them use slot1.sav, and
    // each writes it anew before opening it.
    QTemporaryDir m_dir;
};

void tst_Window::init()
{
    m_editor = std::make_unique<EditorFixture>();
}

void tst_Window::cleanup()
{
    // Destroys the window before the next init. Without this, make_unique would build the next
    // fixture while the old one still existed, and only then would the assignment free the old
    // one.
    m_editor.reset();
}

void tst_Window::startingState()
{
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE v1.1"));
    QCOMPARE(m_editor->status(), QStringLiteral("None Open"));
    // Until a file is open the three amount boxes are disabled and blank. The player box stays
    // enabled and holds the focus, which tabCycleSkipsDisabledControls relies on as its starting
    // point.
    for (const char *name : {"Text1", "Text2", "Text3"}) {
        QVERIFY2(!m_editor->box(QLatin1String(name))->isEnabled(), name);
        QVERIFY2(m_editor->box(QLatin1String(name))->text().isEmpty(), name);
    }
    QCOMPARE(m_editor->box(QStringLiteral("plyr"))->text(), QStringLiteral("1"));
    QVERIFY(m_editor->box(QStringLiteral("plyr"))->isEnabled());
    QVERIFY(!m_editor->scrollBar()->isEnabled());
    QCOMPARE(m_editor->scrollBar()->value(), 1);
    QVERIFY(!m_editor->button(QStringLiteral("cmdSave"))->isEnabled());
    for (const char *name : {"cmdLoad", "cmdAbout", "cmdClose"})
        QVERIFY2(m_editor->button(QLatin1String(name))->isEnabled(), name);
    QCOMPARE(QApplication::focusWidget(), m_editor->box(QStringLiteral("plyr")));

    QCOMPARE(m_editor->box(QStringLiteral("Text1"))->toolTip(), QStringLiteral("How much gold you have: (0 - 300000000)"));
    QVERIFY(m_editor->box(QStringLiteral("Text2"))->toolTip().isEmpty());
    QVERIFY(m_editor->box(QStringLiteral("Text3"))->toolTip().isEmpty());
}

void tst_Window::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // Twips divided by 15.
    QTest::newRow("Status") << "Status" << QRect(0, 0, 297, 17);
    QTest::newRow("Text3") << "Text3" << QRect(48, 24, 241, 19);
    QTest::newRow("Text1") << "Text1" << QRect(48, 48, 241, 19);
    QTest::newRow("Text2") << "Text2" << QRect(48, 72, 241, 19);
    // The box ends at 48 + 25 = 73 and the scroll bar starts at 72, so the two share one pixel
    // column.
    QTest::newRow("plyr") << "plyr" << QRect(48, 96, 25, 19);
    QTest::newRow("VScroll1") << "VScroll1" << QRect(72, 96, 17, 19);
    QTest::newRow("cmdLoad") << "cmdLoad" << QRect(120, 120, 81, 25);
    QTest::newRow("cmdSave") << "cmdSave" << QRect(208, 120, 81, 25);
    QTest::newRow("cmdAbout") << "cmdAbout" << QRect(120, 152, 81, 25);
    QTest::newRow("cmdClose") << "cmdClose" << QRect(208, 152, 81, 25);
}

void tst_Window::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    // QWidget is the common base of all these controls, so one test serves every row.
    const QWidget *control = m_editor->control<QWidget>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
}

void tst_Window::labelsShowTheirText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("corner");

    QTest::newRow("lblName(0)") << "lblName(0)" << "Oil:" << QPoint(8, 24);
    QTest::newRow("lblName(1)") << "lblName(1)" << "Gold:" << QPoint(8, 48);
    // One pixel below its box, which starts at 72; the other three names start level with theirs.
    QTest::newRow("lblName(2)") << "lblName(2)" << "Wood:" << QPoint(8, 73);
    QTest::newRow("lblName(3)") << "lblName(3)" << "Player:" << QPoint(8, 96);
    QTest::newRow("lblInfo(0)") << "lblInfo(0)" << "Korvanth II" << QPoint(8, 120);
    QTest::newRow("lblInfo(1)") << "lblInfo(1)" << "Save Game Editor" << QPoint(8, 144);
    QTest::newRow("lblInfo(2)") << "lblInfo(2)" << "Version 1.1" << QPoint(8, 168);
}

void tst_Window::labelsShowTheirText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, corner);

    const QLabel *label = m_editor->control<QLabel>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), corner);
    QCOMPARE(label->size(), label->sizeHint()); // sized to its text
}

void tst_Window::textIsMeasuredInAnInstalledFont()
{
    // Labels take the size of their text: with no font to measure it in, every size is a guess.
    const QString family = QFontInfo(m_editor->window->font()).family();
    // QFontInfo gives the family that Qt really draws with, which can differ from the one asked
    // for.
    QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
}

void tst_Window::windowIsAFixedSizeToolWindow()
{
    const editor::frmMain &window = *m_editor->window;
    QCOMPARE(window.size(), QSize(297, 185));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.windowType(), Qt::Tool);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)); // a thin frame
    // Qt sets this by default for ordinary windows but not for tool windows; without it, closing
    // the editor would leave the application running.
    QVERIFY(window.testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
}

void tst_Window::tabCycleSkipsDisabledControls()
{
    QStringList visited;
    // Text1 to Text3 and cmdSave are disabled, so four Tabs visit the other three buttons and come
    // back to plyr, which shows that the cycle is closed. The focus widget is fetched afresh for
    // each key because the last Tab moved it.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited += QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, QStringList({"cmdClose", "cmdAbout", "cmdLoad", "plyr"}));
}

void tst_Window::playerNumberRefusesTyping()
{
    QLineEdit *player = m_editor->box(QStringLiteral("plyr"));
    QTest::keyClicks(player, QStringLiteral("5"));
    QTest::keyClick(player, Qt::Key_Backspace);
    QCOMPARE(player->text(), QStringLiteral("1"));
}

void tst_Window::typingMarksTheFileAsModified()
{
    const QString path = m_dir.filePath(QStringLiteral("slot1.sav"));
    savefixture::writeFile(path, savefixture::canaryBytes(596));
    m_editor->open(path);

    // The box is disabled until a file is open, so the open must come first. One key is enough to
    // change the caption, while the status line goes on showing the open file.
    QTest::keyClicks(m_editor->box(QStringLiteral("Text2")), QStringLiteral("7"));

    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified"));
    QCOMPARE(m_editor->status(), openStatus(path));
}

void tst_Window::typingAndDeletingStaysModified()
{
    const QString path = m_dir.filePath(QStringLiteral("slot1.sav"));
    savefixture::writeFile(path, savefixture::canaryBytes(596));
    m_editor->open(path);
    QLineEdit *oil = m_editor->box(QStringLiteral("Text3"));
    const QString before = oil->text();

    oil->setFocus();
    // End puts the cursor last, so Backspace takes away just the 9: 120 becomes 1209 and then 120
    // again.
    QTest::keyClick(oil, Qt::Key_End);
    QTest::keyClicks(oil, QStringLiteral("9"));
    QTest::keyClick(oil, Qt::Key_Backspace);

    QCOMPARE(oil->text(), before);
    QCOMPARE(m_editor->caption(), QStringLiteral("Korvanth II - SGE - File modified"));
    // The text is as it was, yet the mark stays, so a scroll to another player still reports lost
    // changes.
    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList{"Your changes have been lost!"});
}

void tst_Window::accessKeyPressesLoad()
{
    // Sent to the window, not the button, so that Qt has to find cmdLoad by its access key. Qt
    // answers with an animated click that lands a moment later, hence QTRY_COMPARE, which runs the
    // event loop until the chooser's request is recorded or time runs out.
    QTest::keyClick(m_editor->window.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(m_editor->fileChooser.requests.size(), 1);
}

void tst_Window::screenReadersNameEveryControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");

    QTest::newRow("Text1") << "Text1" << "Gold" << int(QAccessible::EditableText);
    QTest::newRow("Text2") << "Text2" << "Wood" << int(QAccessible::EditableText);
    QTest::newRow("Text3") << "Text3" << "Oil" << int(QAccessible::EditableText);
    QTest::newRow("plyr") << "plyr" << "Player number" << int(QAccessible::EditableText);
    QTest::newRow("VScroll1") << "VScroll1" << "Previous or next player" << int(QAccessible::ScrollBar);
    // The status line has no fixed name: it is read out as its present text.
    QTest::newRow("Status") << "Status" << "None Open" << int(QAccessible::StatusBar);
    QTest::newRow("cmdLoad") << "cmdLoad" << "Load" << int(QAccessible::Button);
    QTest::newRow("cmdSave") << "cmdSave" << "Save" << int(QAccessible::Button);
    QTest::newRow("cmdAbout") << "cmdAbout" << "About" << int(QAccessible::Button);
    QTest::newRow("cmdClose") << "cmdClose" << "Exit" << int(QAccessible::Button);
}

void tst_Window::screenReadersNameEveryControl()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);

    // The accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_editor->control<QWidget>(control));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(int(accessible->role()), role);
}

void tst_Window::statusLineOffersItsWholeText()
{
    // 52 characters below the temporary folder, to give the 297-pixel line more than it can be
    // expected to show.
    const QString path = m_dir.filePath(QStringLiteral("a-rather-long-folder-name/and-a-longer-one/slot1.sav"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    savefixture::writeFile(path, savefixture::canaryBytes(596));
    m_editor->open(path);

    QWidget *status = m_editor->control<QWidget>(QStringLiteral("Status"));
    const QString expected = openStatus(path);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(status);
    // Name, description and tool tip must each carry the full text, whatever the line itself has
    // room to draw.
    QCOMPARE(accessible->text(QAccessible::Name), expected);
    QCOMPARE(accessible->text(QAccessible::Description), expected);
    QCOMPARE(int(accessible->role()), int(QAccessible::StatusBar));
    QCOMPARE(status->toolTip(), expected);
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
