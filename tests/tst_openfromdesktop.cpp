#include "commandline.h"
#include "editorfixture.h"
#include "savefixture.h"
#include "systemfiles.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString cannotRead = QStringLiteral("The file cannot be read.");
// Stands for the system's device in the tables: /dev/null, or NUL in the scratch folder on Windows.
const QString aDevice = QStringLiteral("<device>");

// What the file manager learns from a drag: whether the window took both the enter and the drop,
// and which action it left on the drop. A file manager goes by that action when it decides whether
// to remove the original.
struct Dropped
{
    bool accepted;
    Qt::DropAction action;
};

// Drags `data` onto `target` and drops it there, as a file manager does: enter, move, drop. The
// file manager proposes a move where it may.
Dropped dragAndDrop(QWidget *target, const QMimeData &data, Qt::DropActions actions)
{
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt passes the move and the drop on to the widget that accepted the enter, so the enter has
    // to be sent first.
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // Starting the drop as a move means that a copy in the result was chosen by the window itself
    // and is not merely the action the event began with.
    if (actions.testFlag(Qt::MoveAction))
        drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted() && drop.isAccepted(), drop.dropAction()};
}

} // namespace

class tst_OpenFromDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void argumentOpensAsTheDialogDoes_data();
    void argumentOpensAsTheDialogDoes();
    void badArgumentIsToldAndLeavesTheWindowUntouched_data();
    void badArgumentIsToldAndLeavesTheWindowUntouched();
    void dropOpensOneLocalFile_data();
    void dropOpensOneLocalFile();
    void dropOfANameThatIsNoUtf8IsTold();

private:
    // Turns a name from the tables into a path in the scratch folder, whether or not anything
    // exists there; the marker for the device leads to the system's device instead.
    [[nodiscard]] QString savePath(const QString &name = QStringLiteral("slot1.sav")) const
    {
        return name == aDevice ? systemfiles::deviceIn(m_dir->path()) : m_dir->filePath(name);
    }
    /// Writes a save under `name`, hidden or a system file where its name begins so. Empty when
    /// it is there, otherwise why this system cannot make it, for QSKIP.
    [[nodiscard]] QString makeSave(const QString &name) const;
    /// Opens other.sav and types into the wood box, so that there are unsaved edits.
    void typeIntoAnotherSave(EditorFixture &editor) const;
    void verifySavesUntouched() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // The current folder belongs to the whole process, so a change made for one row would carry
    // over into the next.
    QString m_startFolder;
};

void tst_OpenFromDesktop::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A folder with the ending of a save, so that only its kind, and not its name, can keep it
    // from opening.
    QVERIFY(QDir().mkpath(savePath(QStringLiteral("folder.sav"))));
    savefixture::writeFile(savePath(), savefixture::numberedSave());
    savefixture::writeFile(savePath(QStringLiteral("other.sav")), savefixture::numberedSave(50000));
    m_startFolder = QDir::currentPath();
}

void tst_OpenFromDesktop::cleanup()
{
    // Windows does not delete a folder while it is the current folder of a process; leaving it
    // here lets the next init remove the scratch folder.
    QDir::setCurrent(m_startFolder);
}

// Chooses the kind of file by how the name begins: hidden.sav is written and then marked hidden,
// system.sav is marked as a system file, and .slot1.sav is written plainly. For slot1.sav it
// repeats the bytes init already put there.
QString tst_OpenFromDesktop::makeSave(const QString &name) const
{
    const bool hidden = name.startsWith(u"hidden");
    if (!hidden && !name.startsWith(u"system")) {
        savefixture::writeFile(savePath(name), savefixture::numberedSave());
        return {};
    }
    // Asked before anything is written, so that a system without such attributes leaves no
    // unmarked file behind.
    if (const QString whyNot = systemfiles::whyNot(systemfiles::Special::FileAttributes); !whyNot.isEmpty())
        return whyNot;
    savefixture::writeFile(savePath(name), savefixture::numberedSave());
    const bool marked = hidden ? systemfiles::makeHidden(savePath(name)) : systemfiles::makeSystemFile(savePath(name));
    return marked ? QString() : QStringLiteral("The file could not be marked");
}

void tst_OpenFromDesktop::typeIntoAnotherSave(EditorFixture &editor) const
{
    editor.open(savePath(QStringLiteral("other.sav")));
    editor.retype(QStringLiteral("Text2"), QStringLiteral("777"));
}

void tst_OpenFromDesktop::verifySavesUntouched() const
{
    QCOMPARE(savefixture::readFile(savePath()), savefixture::numberedSave());
    QCOMPARE(savefixture::readFile(savePath(QStringLiteral("other.sav"))), savefixture::numberedSave(50000));
    QVERIFY(!QFileInfo::exists(savePath(QStringLiteral("slot1.bak"))));
}

void tst_OpenFromDesktop::argumentOpensAsTheDialogDoes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromTheCurrentFolder");

    QTest::newRow("full-path") << "slot1.sav" << false;
    QTest::newRow("path-from-the-current-folder") << "slot1.sav" << true;
    // A file the system hides opens like any other; Wine lists names that begin with a dot as hidden.
    QTest::newRow("hidden-file") << "hidden.sav" << false;
    QTest::newRow("system-file") << "system.sav" << false;
    QTest::newRow("name-starting-with-a-dot") << ".slot1.sav" << false;
    // A line break in the name would split the status line; Windows takes none in a name.
    if (!onWindows())
        QTest::newRow("name-with-a-line-break") << "line\nbreak.sav" << false;
}

void tst_OpenFromDesktop::argumentOpensAsTheDialogDoes()
{
    QFETCH(QString, name);
    QFETCH(bool, fromTheCurrentFolder);
    SKIP_IF_CANNOT(makeSave(name));
    QDir::setCurrent(m_dir->path());
    const QString argument = fromTheCurrentFolder ? name : savePath(name);

    EditorFixture chosenInTheDialog;
    chosenInTheDialog.open(savePath(name));
    EditorFixture fromTheCommandLine;
    const app::CommandLine commandLine = app::readCommandLine({QStringLiteral("krv2sge"), argument});
    fromTheCommandLine.window->openNamedFile(commandLine.saveFile, commandLine.saveFileName);

    QCOMPARE(fromTheCommandLine.view(), chosenInTheDialog.view());
    QCOMPARE(fromTheCommandLine.values(), savefixture::numberedAmounts(1));
    QCOMPARE(fromTheCommandLine.status(), openStatus(savePath(name)).replace(u'\n', QStringLiteral("\\x0A")));
    QCOMPARE(fromTheCommandLine.caption(), QStringLiteral("Korvanth II - SGE - File not been modified"));
    QVERIFY(fromTheCommandLine.messageBoxes.shown.isEmpty());
    verifySavesUntouched();
}

void tst_OpenFromDesktop::badArgumentIsToldAndLeavesTheWindowUntouched_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromTheCurrentFolder");
    QTest::addColumn<QString>("failure"); // put on the read, after the existence check
    QTest::addColumn<QString>("box");     // %1 for the argument as the player wrote it

    QTest::newRow("missing-file") << "missing.sav" << false << QString() << "The file %1 was not found.";
    QTest::newRow("missing-file-from-the-current-folder")
        << "missing.sav" << true << QString() << "The file %1 was not found.";
    QTest::newRow("missing-folder") << "gone/slot1.sav" << false << QString() << "The file %1 was not found.";
    QTest::newRow("folder") << "folder.sav" << false << QString() << "%1 is no file.";
    QTest::newRow("device") << aDevice << false << QString() << "%1 is no file.";
    QTest::newRow("unreadable-file") << "slot1.sav" << false << cannotRead << cannotRead;
    // Control characters are shown as their bytes; Windows takes none of these in a name.
    if (!onWindows())
        QTest::newRow("missing-file-with-control-characters")
            << "line\nbreak\x1b[31m.sav" << false << QString() << "The file FOLDER/line\\x0Abreak\\x1B[31m.sav was not found.";
}

void tst_OpenFromDesktop::badArgumentIsToldAndLeavesTheWindowUntouched()
{
    QFETCH(QString, name);
    QFETCH(bool, fromTheCurrentFolder);
    QFETCH(QString, failure);
    QFETCH(QString, box);
    QDir::setCurrent(m_dir->path());
    // As a player types it: with backslashes on Windows.
    const QString argument = fromTheCurrentFolder ? name : QDir::toNativeSeparators(savePath(name));

    EditorFixture editor;
    const QStringList atStart = editor.view();
    if (!failure.isEmpty())
        editor.fileSystem.failCall(2, failure);

    const app::CommandLine commandLine = app::readCommandLine({QStringLiteral("krv2sge"), argument});
    editor.window->openNamedFile(commandLine.saveFile, commandLine.saveFileName);

    QCOMPARE(editor.view(), atStart);
    QCOMPARE(editor.messageBoxes.texts(), QStringList{QString(box)
                                                          .replace(QStringLiteral("%1"), argument)
                                                          .replace(QStringLiteral("FOLDER"), m_dir->path())});
    QCOMPARE(editor.messageBoxes.shown.constFirst().style, platform::MessageBoxStyle::Error);
    // The window then closes as it does with nothing open: nothing is asked.
    QVERIFY(editor.window->close());
    QCOMPARE(editor.messageBoxes.shown.size(), 1);
    QVERIFY(!QFileInfo::exists(savePath(QStringLiteral("missing.sav"))));
    verifySavesUntouched();
}

void tst_OpenFromDesktop::dropOpensOneLocalFile_data()
{
    QTest::addColumn<QString>("target"); // a control of the window; empty for the window itself
    QTest::addColumn<bool>("typedFirst");
    QTest::addColumn<QStringList>("urls"); // names in the scratch folder or the device, or web addresses
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("opens");

    const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
    const QStringList save{"slot1.sav"};
    QTest::newRow("on-the-window") << "" << false << save << copyOrMove << true;
    QTest::newRow("on-a-label") << "lblName(3)" << false << save << copyOrMove << true;
    QTest::newRow("on-a-button") << "cmdLoad" << false << save << copyOrMove << true;
    QTest::newRow("on-a-disabled-value-box") << "Text1" << false << save << copyOrMove << true;
    QTest::newRow("on-the-player-number") << "plyr" << false << save << copyOrMove << true;
    QTest::newRow("on-the-window-over-typing") << "" << true << save << copyOrMove << true;
    QTest::newRow("on-a-value-box-over-typing") << "Text2" << true << save << copyOrMove << true;
    QTest::newRow("copy-only") << "" << false << save << int(Qt::CopyAction) << true;
    // The window takes a save only as a copy, so an offer without copy is turned down although the
    // file is one it could open.
    QTest::newRow("move-only") << "" << false << save << int(Qt::MoveAction) << false;
    QTest::newRow("two-files") << "" << false << QStringList{"slot1.sav", "other.sav"} << copyOrMove << false;
    QTest::newRow("web-address") << "" << false << QStringList{"https://www.example.org/slot1.sav"} << copyOrMove << false;
    // The text offered along with the address must not land in the value box either, which has to
    // keep the 777 typed into it.
    QTest::newRow("web-address-on-a-value-box-over-typing")
        << "Text2" << true << QStringList{"https://www.example.org/slot1.sav"} << copyOrMove << false;
    // The drag carries no links but still the path of slot1.sav as text, and a path offered as
    // text alone opens nothing.
    QTest::newRow("text-only") << "" << false << QStringList{} << copyOrMove << false;
    QTest::newRow("folder") << "" << false << QStringList{"folder.sav"} << copyOrMove << false;
    QTest::newRow("device") << "" << false << QStringList{aDevice} << copyOrMove << false;
    QTest::newRow("folder-on-a-value-box-over-typing") << "Text2" << true << QStringList{"folder.sav"} << copyOrMove << false;
    QTest::newRow("hidden-file") << "" << false << QStringList{"hidden.sav"} << copyOrMove << true;
    QTest::newRow("system-file") << "" << false << QStringList{"system.sav"} << copyOrMove << true;
    QTest::newRow("name-starting-with-a-dot") << "" << false << QStringList{".slot1.sav"} << copyOrMove << true;
}

void tst_OpenFromDesktop::dropOpensOneLocalFile()
{
    QFETCH(QString, target);
    QFETCH(bool, typedFirst);
    QFETCH(QStringList, urls);
    QFETCH(int, actions);
    QFETCH(bool, opens);
    // Only rows that open something read the first entry, since the list of text-only is empty.
    // The others prepare slot1.sav, so makeSave is never handed folder.sav or the device.
    const QString opened = opens ? urls.constFirst() : QStringLiteral("slot1.sav");
    SKIP_IF_CANNOT(makeSave(opened));

    // What the Load button makes of the same save in the same state: with unsaved edits it opens
    // the file without a warning.
    EditorFixture loaded;
    if (typedFirst)
        typeIntoAnotherSave(loaded);
    loaded.open(savePath(opened));

    EditorFixture editor;
    if (typedFirst)
        typeIntoAnotherSave(editor);
    const QStringList before = editor.view();
    QMimeData data;
    QList<QUrl> dragged;
    // A colon marks a web address; the names in the scratch folder and the device marker have none
    // and go through savePath.
    for (const QString &url : urls)
        dragged += url.contains(u':') ? QUrl(url) : QUrl::fromLocalFile(savePath(url));
    data.setUrls(dragged);
    data.setText(savePath()); // file managers offer the path as text, too

    QWidget *onto = target.isEmpty() ? editor.window.get() : editor.control<QWidget>(target);
    QVERIFY(onto);
    const Dropped dropped = dragAndDrop(onto, data, Qt::DropActions(actions));

    QCOMPARE(dropped.accepted, opens);
    if (opens)
        QCOMPARE(dropped.action, Qt::CopyAction); // a move would let the file manager delete the save
    // An opening put off until after the drop gets its chance to run here. In a row that opens
    // nothing, the comparison below would otherwise succeed at once and miss it.
    QCoreApplication::processEvents();
    QTRY_COMPARE(editor.view(), opens ? loaded.view() : before);
    QVERIFY(editor.messageBoxes.shown.isEmpty());
    verifySavesUntouched();
}

// Copied from an older system in Latin-1: the file manager's address keeps the name's bytes.
void tst_OpenFromDesktop::dropOfANameThatIsNoUtf8IsTold()
{
    if (onWindows())
        QSKIP("Windows names are UTF-16, which a drop's address holds as UTF-8");
    EditorFixture editor;
    editor.open(savePath());
    const QStringList before = editor.view();
    QMimeData data;
    data.setUrls({QUrl::fromEncoded(QUrl::fromLocalFile(m_dir->path()).toEncoded() + "/spiel%E4.sav")});

    const Dropped dropped = dragAndDrop(editor.window.get(), data, Qt::CopyAction | Qt::MoveAction);

    QVERIFY(dropped.accepted);
    QCOMPARE(dropped.action, Qt::CopyAction);
    QTRY_COMPARE(editor.messageBoxes.shown.size(), 1);
    QCOMPARE(editor.messageBoxes.shown.constFirst().text,
             "The name " + m_dir->path() + "/spiel\\xE4.sav is not UTF-8, so this editor cannot open the file: "
                                           "rename it and try again.");
    QCOMPARE(editor.messageBoxes.shown.constFirst().style, platform::MessageBoxStyle::Error);
    QCOMPARE(editor.view(), before);
    verifySavesUntouched();
}

QTEST_MAIN(tst_OpenFromDesktop)
#include "tst_openfromdesktop.moc"
