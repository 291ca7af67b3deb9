#include "applicationinfo.h"
#include "asktoend.h"
#include "commondialog.h"
#include "editorfixture.h"
#include "endrequest.h"
#include "qtplatform.h"
#include "savefixture.h"
#include "scriptedplatform.h"
#include "systemfiles.h"

#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace platform;

namespace {

// What makes the window show a box.
enum class BoxCause { ReadFailure, NamedFileMissing, OutOfRange, LostChanges, CloseConfirmation, About };

// Where a box stood while it was open.
struct BoxPlace
{
    QWidget *parent = nullptr;
    QWindow *standsOver = nullptr;
    QPoint centre;
};

// Answers the next modal box or dialog with `key`, once it has noted where it stood; `context`
// ends the wait when none came.
void answerNextBox(QObject *context, BoxPlace &place, Qt::Key key = Qt::Key_Return)
{
    QTimer::singleShot(0, context, [&place, key] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        place = {box->parentWidget(), box->windowHandle()->transientParent(), box->frameGeometry().center()};
        QTest::keyClick(box, key);
    });
}

// Makes another program's window the active one, as a file manager is after a drop.
[[nodiscard]] bool makeActive(QWidget &other)
{
    other.show();
    other.activateWindow();
    return QTest::qWaitForWindowActive(&other);
}

// The owner's own box: its child, kept above it by the desktop, and centred on it.
[[nodiscard]] bool stoodOver(const BoxPlace &place, const QWidget &owner)
{
    return place.parent == &owner && place.standsOver == owner.windowHandle()
           && owner.frameGeometry().contains(place.centre);
}

} // namespace

Q_DECLARE_METATYPE(BoxCause)

class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void captionShowsFirstAndFourthVersionNumbers_data();
    void captionShowsFirstAndFourthVersionNumbers();
    void filterMatchesWithoutRegardToCase_data();
    void filterMatchesWithoutRegardToCase();
    void dialogIsTheSystemsOwnOnWindowsOnly();
    void dialogListsSaveFilesWhateverTheirCase();
    void startFolder_data();
    void startFolder();
    void cancelLeavesFileNameAsItWas();
    void messageBox_data();
    void messageBox();
    void boxStandsOverItsOwnerWhateverIsActive_data();
    void boxStandsOverItsOwnerWhateverIsActive();
    void everyBoxOfTheWindowStandsOverIt_data();
    void everyBoxOfTheWindowStandsOverIt();
    void openDialogStandsOverItsOwnerWhateverIsActive();
    void floodOfEndRequestsNeitherBlocksNorChangesErrno();
    void endRequestClosesTheWindowAsItsCloseBoxDoes_data();
    void endRequestClosesTheWindowAsItsCloseBoxDoes();

private:
    QTemporaryDir m_home;
};

// A home without a Wine prefix in it, so that the home folder is where the dialog starts.
void tst_Platform::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("WINEPREFIX");
}

void tst_Platform::captionShowsFirstAndFourthVersionNumbers_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("caption");

    QTest::newRow("this-release") << krv2sge::fileVersion.major << krv2sge::fileVersion.minor
                                  << krv2sge::fileVersion.build << krv2sge::fileVersion.revision
                                  << "Korvanth II - SGE v1.1";
    QTest::newRow("second-and-third-never-shown") << 2 << 5 << 0 << 12 << "Korvanth II - SGE v2.12";
}

void tst_Platform::captionShowsFirstAndFourthVersionNumbers()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(int, revision);
    QFETCH(QString, caption);

    QCOMPARE(startCaption({major, minor, build, revision}), caption);
}

void tst_Platform::filterMatchesWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("windowsFilter");
    QTest::addColumn<QString>("qtDialogFilter");

    // Windows' common dialog matches names in any case by itself and knows no bracket expressions;
    // Qt's own dialog, used elsewhere, matches case by case.
    QTest::newRow("save-games") << "KRV2 Savegames(*.sav)|*.sav" << "KRV2 Savegames(*.sav) (*.sav)"
                                << "KRV2 Savegames(*.sav) (*.[sS][aA][vV])";
    QTest::newRow("two-entries-two-patterns") << "Saves|*.sav;*.s2|All files|*" << "Saves (*.sav *.s2);;All files (*)"
                                              << "Saves (*.[sS][aA][vV] *.[sS]2);;All files (*)";
}

void tst_Platform::filterMatchesWithoutRegardToCase()
{
    QFETCH(QString, filter);
    QFETCH(QString, windowsFilter);
    QFETCH(QString, qtDialogFilter);

    QCOMPARE(toolkitNameFilter(filter), onWindows() ? windowsFilter : qtDialogFilter);
}

void tst_Platform::dialogIsTheSystemsOwnOnWindowsOnly()
{
    QFileDialog dialog;
    configureOpenDialog(dialog, {QStringLiteral("Please find your Savegame."), QDir::tempPath(), saveGamesNameFilter()});

    // Windows players know its common dialog; Qt's own is the same on every other desktop.
    QCOMPARE(dialog.testOption(QFileDialog::DontUseNativeDialog), !onWindows());
    // Either shows the description alone, as written before the patterns.
    QVERIFY(dialog.testOption(QFileDialog::HideNameFilterDetails));
    QCOMPARE(dialog.nameFilters(), QStringList{saveGamesNameFilter()});
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Please find your Savegame."));
    QCOMPARE(dialog.directory(), QDir(QDir::tempPath()));
}

void tst_Platform::dialogListsSaveFilesWhateverTheirCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"SLOT1.SAV", "slot2.sav", "Slot3.Sav", "notes.txt", "slot4.sav.txt"})
        savefixture::writeFile(dir.filePath(QLatin1String(name)), "x");

    // Shown without a modal loop, even Windows shows Qt's own dialog, whose list can be read; it
    // matches names there without regard to case, as the common dialog does.
    QFileDialog dialog;
    configureOpenDialog(dialog, {QStringLiteral("Please find your Savegame."), dir.path(),
                                 toolkitNameFilter(QStringLiteral("KRV2 Savegames(*.sav)|*.sav"))});
    dialog.show();

    QListView *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(list);
    const auto listed = [list] {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names += list->model()->index(row, 0, list->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    QTRY_COMPARE(listed(), QStringList({"SLOT1.SAV", "Slot3.Sav", "slot2.sav"}));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Please find your Savegame."));
}

void tst_Platform::startFolder_data()
{
    QTest::addColumn<QString>("initDir");
    QTest::addColumn<QString>("folder");

    QTest::newRow("missing-windows-folder") << "C:\\krv2" << QDir::homePath();
    QTest::newRow("existing-folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("relative-name") << "." << QDir::homePath();
    QTest::newRow("empty") << "" << QDir::homePath();
}

void tst_Platform::startFolder()
{
    QFETCH(QString, initDir);
    QFETCH(QString, folder);

    QCOMPARE(platform::startFolder(initDir), folder);
}

void tst_Platform::cancelLeavesFileNameAsItWas()
{
    ScriptedFileChooser chooser;
    chooser.answers = {QString(), QStringLiteral("/saves/slot1.sav")};
    QWidget owner;
    CommonDialog dialog(chooser, &owner);
    dialog.FileName = QStringLiteral("before");
    dialog.DialogTitle = QStringLiteral("Title");
    dialog.Filter = QStringLiteral("KRV2 Savegames(*.sav)|*.sav");
    dialog.InitDir = QStringLiteral("C:\\krv2");

    dialog.ShowOpen();
    QCOMPARE(dialog.FileName, QStringLiteral("before"));
    dialog.ShowOpen();
    QCOMPARE(dialog.FileName, QStringLiteral("/saves/slot1.sav"));

    QCOMPARE(chooser.requests.size(), 2);
    QCOMPARE(chooser.requests[0].title, QStringLiteral("Title"));
    QCOMPARE(chooser.requests[0].folder, QDir::homePath());
    QCOMPARE(chooser.requests[0].nameFilter, saveGamesNameFilter());
    QCOMPARE(chooser.requests[0].owner, &owner);
}

void tst_Platform::messageBox_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("answerToEnter");

    QTest::newRow("plain") << 0 << int(QMessageBox::NoIcon) << QStringList{"OK"} << int(Ok);
    QTest::newRow("error") << 16 << int(QMessageBox::Critical) << QStringList{"OK"} << int(Ok);
    QTest::newRow("warning") << 48 << int(QMessageBox::Warning) << QStringList{"OK"} << int(Ok);
    QTest::newRow("yes-no-enter-says-yes") << 52 << int(QMessageBox::Warning) << QStringList{"No", "Yes"} << int(Yes);
}

void tst_Platform::messageBox()
{
    QFETCH(int, style);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(int, answerToEnter);

    QString caption;
    QString text;
    int shownIcon = -1;
    QStringList shownButtons;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        for (const QAbstractButton *button : box->buttons())
            shownButtons += button->text().remove(u'&');
        shownButtons.sort();
        QTest::keyClick(box, Qt::Key_Return);
    });

    QtMessageBoxes boxes;
    const int answer = boxes.show(nullptr, QStringLiteral("Two lines\r\nof text"), MessageBoxStyle(style));

    QCOMPARE(answer, answerToEnter);
    QCOMPARE(caption, QStringLiteral("Korvanth II - SGE"));
    QCOMPARE(text, QStringLiteral("Two lines\nof text"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(shownButtons, buttons);
}

void tst_Platform::boxStandsOverItsOwnerWhateverIsActive_data()
{
    messageBox_data();
}

// A box given no owner would take the active window, which may be a file manager.
void tst_Platform::boxStandsOverItsOwnerWhateverIsActive()
{
    QFETCH(int, style);
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    QWidget fileManager;
    QVERIFY(makeActive(fileManager));

    BoxPlace place;
    answerNextBox(&owner, place);
    QtMessageBoxes boxes;
    boxes.show(&owner, QStringLiteral("A box"), MessageBoxStyle(style));

    QVERIFY(stoodOver(place, owner));
}

void tst_Platform::everyBoxOfTheWindowStandsOverIt_data()
{
    QTest::addColumn<BoxCause>("cause");

    QTest::newRow("read-failure-after-a-drop") << BoxCause::ReadFailure;
    QTest::newRow("no-file-named-at-start") << BoxCause::NamedFileMissing;
    QTest::newRow("amount-out-of-range") << BoxCause::OutOfRange;
    QTest::newRow("changes-lost-on-switch") << BoxCause::LostChanges;
    QTest::newRow("close-confirmation") << BoxCause::CloseConfirmation;
    QTest::newRow("about") << BoxCause::About;
}

// The real window with the real boxes: while another program's window is active, as after a drop
// from a file manager or at start, every box still belongs to the editor's window.
void tst_Platform::everyBoxOfTheWindowStandsOverIt()
{
    QFETCH(BoxCause, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString save = dir.filePath(QStringLiteral("slot1.sav"));
    savefixture::writeFile(save, savefixture::numberedSave());
    QtMessageBoxes boxes;
    EditorFixture editor(&boxes);
    if (cause != BoxCause::ReadFailure && cause != BoxCause::NamedFileMissing) {
        editor.open(save);
        editor.retype(QStringLiteral("Text1"), QStringLiteral("999999999"));
    }
    QWidget fileManager;
    QVERIFY(makeActive(fileManager));

    BoxPlace place;
    answerNextBox(&fileManager, place);
    switch (cause) {
    case BoxCause::ReadFailure:
        editor.fileSystem.failCall(2, QStringLiteral("The file cannot be read."));
        editor.window->openChosenFile(save);
        break;
    case BoxCause::NamedFileMissing:
        editor.window->openNamedFile(dir.filePath(QStringLiteral("missing.sav")), QStringLiteral("missing.sav"));
        break;
    case BoxCause::OutOfRange:
        editor.button(QStringLiteral("cmdSave"))->click();
        break;
    case BoxCause::LostChanges:
        editor.scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case BoxCause::CloseConfirmation:
        editor.window->close();
        break;
    case BoxCause::About:
        editor.button(QStringLiteral("cmdAbout"))->click();
        break;
    }

    QVERIFY(stoodOver(place, *editor.window));
}

// The dialog the window's Load opens, with another program's window active.
void tst_Platform::openDialogStandsOverItsOwnerWhateverIsActive()
{
    if (onWindows())
        QSKIP("Windows shows its common dialog, a native window that the toolkit does not see");
    // Larger than the dialog, so that the screen's edges do not move it off the owner's middle.
    QWidget owner;
    owner.setGeometry(50, 50, 700, 500);
    owner.show();
    QWidget fileManager;
    QVERIFY(makeActive(fileManager));

    BoxPlace place;
    answerNextBox(&owner, place, Qt::Key_Escape);
    QtFileChooser chooser;
    const QString chosen = chooser.chooseFileToOpen(
        {QStringLiteral("Please find your Savegame."), QDir::tempPath(), saveGamesNameFilter(), &owner});

    QCOMPARE(chosen, QString());
    QVERIFY(stoodOver(place, owner));
}

// Requests come faster than the window reads them, as while it is busy: none may hold up the code
// it interrupts, or change that code's errno; and the window still closes.
void tst_Platform::floodOfEndRequestsNeitherBlocksNorChangesErrno()
{
    SKIP_IF_CANNOT(whyProgramsCannotBeAskedToEnd());
    EditorFixture editor;
    closeWhenAskedToEnd(*editor.window);

    // Far more than the channel to the window holds.
    QCOMPARE(askThisProcessToEndOverAndOver(100000), QString());

    QTRY_VERIFY(!editor.window->isVisible());
}

void tst_Platform::endRequestClosesTheWindowAsItsCloseBoxDoes_data()
{
    QTest::addColumn<bool>("boxOpen");

    QTest::newRow("window-alone") << false;
    QTest::newRow("message-box-open") << true;
}

// The close box does nothing while a message box holds the window; the system's request neither.
void tst_Platform::endRequestClosesTheWindowAsItsCloseBoxDoes()
{
    QFETCH(bool, boxOpen);
    QtMessageBoxes boxes;
    EditorFixture editor(&boxes);
    closeWhenAskedToEnd(*editor.window);

    QString whyNot;
    bool shownWhileTheBoxWasOpen = false;
    if (boxOpen) {
        QTimer::singleShot(0, editor.window.get(), [&] {
            whyNot = askThisProcessToEnd();
            QCoreApplication::processEvents();
            shownWhileTheBoxWasOpen = editor.window->isVisible();
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        });
        editor.button(QStringLiteral("cmdAbout"))->click();
    } else {
        whyNot = askThisProcessToEnd();
    }
    SKIP_IF_CANNOT(whyNot);

    if (boxOpen) {
        QVERIFY(shownWhileTheBoxWasOpen);
        QVERIFY(editor.window->isVisible());
    } else {
        QTRY_VERIFY(!editor.window->isVisible());
    }
}

QTEST_MAIN(tst_Platform)
#include "tst_platform.moc"
