// The window beside other programs that write the save it has open: the game saving, over the old
// bytes or as a new file under the save's name, and the built program's command line changing a
// player. A Save writes nothing over what they wrote unasked and keeps what the player typed; with
// no edit pending the boxes follow the save.
#include "editorfixture.h"
#include "savefixture.h"
#include "thegame.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace savefixture;

namespace {

// Who writes the save beside the window; the game may remove it first and then write it anew.
enum class Writer { CommandLine, GameInPlace, GameByRename, GameAnew };
// When, for a player who types amounts and then saves.
enum class Moment { BeforeTheSave, WhileThePlayerTypes };

const QString opened = QStringLiteral("Korvanth II - SGE - File not been modified");
const QString switched = QStringLiteral("Korvanth II - SGE - File not modified");
const QString modified = QStringLiteral("Korvanth II - SGE - File modified");
const QString saved = QStringLiteral("Korvanth II - SGE - File modified, but saved.");

// However busy the machine, the window hears of a change on disk well within this.
constexpr int longestWaitForTheWatch = 20000;
// Long enough for the window to hear of a change on disk, where it must then leave the boxes alone.
constexpr int whileTheWindowHearsOfIt = 500;

QString changedOnDisk(const QString &changed, const QString &nowHeld)
{
    return QStringLiteral("Another program has changed this player's ") + changed
           + QStringLiteral(" in the save since the editor read it (it now holds ") + nowHeld
           + QStringLiteral("). Nothing was saved: the amounts you did not type now show what the save holds, and "
                            "pressing Save again writes the boxes as they now stand.");
}

const std::array<const char *, 3> boxNames{"Text1", "Text2", "Text3"};
const std::array<const char *, 3> options{"--gold", "--wood", "--oil"};

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Moment)

class tst_BesideOthers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveKeepsTheirChangeAndTheTyping_data();
    void saveKeepsTheirChangeAndTheTyping();
    void boxesFollowTheSaveWithNoEditPending_data();
    void boxesFollowTheSaveWithNoEditPending();
    void ownSaveRefillsNothingAndTellsNothing();

private:
    [[nodiscard]] QString savePath() const { return m_dir->filePath(QStringLiteral("slot1.sav")); }
    [[nodiscard]] QString backup() const { return m_dir->filePath(QStringLiteral("slot1.bak")); }
    /// Sets the player's amounts where `amounts` gives one (an empty text leaves it); the game
    /// writes the whole save anew and changes another player's gold and a byte of its own, too.
    void write(Writer writer, int player, const QStringList &amounts);
    /// Types each amount given into its box; where a change comes while the player types, it
    /// comes after the first keystroke.
    void type(const QStringList &amounts, const std::function<void()> &whileTyping);
    void pressSave();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_BesideOthers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(savePath(), numberedSave());
    m_editor = std::make_unique<EditorFixture>();
    m_editor->open(savePath());
    QCOMPARE(m_editor->caption(), opened);
}

void tst_BesideOthers::cleanup()
{
    m_editor.reset();
}

void tst_BesideOthers::write(Writer writer, int player, const QStringList &amounts)
{
    if (writer == Writer::CommandLine) {
        QStringList arguments{QStringLiteral("--player"), QString::number(player)};
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (!amounts[qsizetype(i)].isEmpty())
                arguments += {QLatin1String(options[i]), amounts[qsizetype(i)]};
        }
        QProcess commandLine;
        commandLine.start(QStringLiteral(KRV2SGE_PROGRAM), arguments + QStringList{savePath()});
        QVERIFY(commandLine.waitForFinished(60000));
        QCOMPARE(commandLine.exitStatus(), QProcess::NormalExit);
        QCOMPARE(commandLine.exitCode(), 0);
        return;
    }
    QByteArray bytes = readFile(savePath());
    const int otherPlayer = player == 1 ? 2 : 1;
    setAmount(bytes, savefile::Resource::Gold, otherPlayer, amountIn(bytes, savefile::Resource::Gold, otherPlayer) + 5);
    bytes[10] = char(bytes[10] + 1);
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        if (!amounts[qsizetype(i)].isEmpty())
            setAmount(bytes, savefile::resourceFields[i].resource, player, amounts[qsizetype(i)].toUInt());
    }
    if (writer == Writer::GameAnew) {
        // The window hears that the save is gone before the new one is made.
        QVERIFY(QFile::remove(savePath()));
        QTest::qWait(whileTheWindowHearsOfIt);
    }
    thegame::save(savePath(), bytes, writer == Writer::GameByRename ? thegame::Way::ByRename : thegame::Way::InPlace);
}

void tst_BesideOthers::type(const QStringList &amounts, const std::function<void()> &whileTyping)
{
    std::function<void()> change = whileTyping;
    for (std::size_t i = 0; i < boxNames.size(); ++i) {
        const QString &amount = amounts[qsizetype(i)];
        if (amount.isEmpty())
            continue;
        m_editor->retype(QLatin1String(boxNames[i]), amount.first(1));
        if (change)
            std::exchange(change, {})();
        QTest::keyClicks(m_editor->box(QLatin1String(boxNames[i])), amount.sliced(1));
    }
}

void tst_BesideOthers::pressSave()
{
    QTest::mouseClick(m_editor->button(QStringLiteral("cmdSave")), Qt::LeftButton);
}

void tst_BesideOthers::saveKeepsTheirChangeAndTheTyping_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<QStringList>("typed"); // gold, wood and oil; empty where not typed
    QTest::addColumn<QStringList>("changed"); // what the other program sets; empty where it leaves it
    QTest::addColumn<QStringList>("shown"); // the boxes after the first Save
    QTest::addColumn<QString>("told"); // the amounts that changed on disk; empty where none did
    QTest::addColumn<QString>("nowHeld");

    const auto none = [] { return QStringList{"", "", ""}; };
    QTest::newRow("command-line-wood-gold-typed")
        << Writer::CommandLine << Moment::BeforeTheSave << QStringList{"11", "", ""} << QStringList{"", "7777", ""}
        << QStringList{"11", "7777", "1003"} << "wood" << "wood 7777";
    QTest::newRow("command-line-wood-while-gold-is-typed")
        << Writer::CommandLine << Moment::WhileThePlayerTypes << QStringList{"11", "", ""}
        << QStringList{"", "7777", ""} << QStringList{"11", "7777", "1003"} << "wood" << "wood 7777";
    QTest::newRow("command-line-wood-wood-typed")
        << Writer::CommandLine << Moment::BeforeTheSave << QStringList{"", "55", ""} << QStringList{"", "7777", ""}
        << QStringList{"1001", "55", "1003"} << "wood" << "wood 7777";
    QTest::newRow("command-line-every-amount-while-gold-is-typed")
        << Writer::CommandLine << Moment::WhileThePlayerTypes << QStringList{"11", "", ""}
        << QStringList{"7", "8", "9"} << QStringList{"11", "8", "9"} << "gold, wood and oil"
        << "gold 7, wood 8 and oil 9";
    QTest::newRow("game-in-place-gold-and-oil-every-amount-typed")
        << Writer::GameInPlace << Moment::BeforeTheSave << QStringList{"11", "12", "13"} << QStringList{"7", "", "9"}
        << QStringList{"11", "12", "13"} << "gold and oil" << "gold 7 and oil 9";
    QTest::newRow("game-in-place-wood-while-oil-is-typed")
        << Writer::GameInPlace << Moment::WhileThePlayerTypes << QStringList{"", "", "13"}
        << QStringList{"", "8", ""} << QStringList{"1001", "8", "13"} << "wood" << "wood 8";
    QTest::newRow("game-by-rename-oil-wood-typed")
        << Writer::GameByRename << Moment::BeforeTheSave << QStringList{"", "12", ""} << QStringList{"", "", "9"}
        << QStringList{"1001", "12", "9"} << "oil" << "oil 9";
    QTest::newRow("game-by-rename-gold-while-gold-and-wood-are-typed")
        << Writer::GameByRename << Moment::WhileThePlayerTypes << QStringList{"11", "12", ""}
        << QStringList{"7", "", ""} << QStringList{"11", "12", "1003"} << "gold" << "gold 7";
    // Only the player's twelve bytes count: the rest of the game's save is kept, and the Save goes on.
    QTest::newRow("game-by-rename-other-players-only")
        << Writer::GameByRename << Moment::BeforeTheSave << QStringList{"11", "", ""} << none()
        << QStringList{"11", "1002", "1003"} << "" << "";
    QTest::newRow("game-anew-gold-and-wood-while-wood-is-typed")
        << Writer::GameAnew << Moment::WhileThePlayerTypes << QStringList{"", "12", ""}
        << QStringList{"7", "8", ""} << QStringList{"7", "12", "1003"} << "gold and wood" << "gold 7 and wood 8";
    QTest::newRow("game-in-place-other-players-while-gold-is-typed")
        << Writer::GameInPlace << Moment::WhileThePlayerTypes << QStringList{"11", "", ""} << none()
        << QStringList{"11", "1002", "1003"} << "" << "";
}

void tst_BesideOthers::saveKeepsTheirChangeAndTheTyping()
{
    QFETCH(Writer, writer);
    QFETCH(Moment, moment);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, shown);
    QFETCH(QString, told);
    QFETCH(QString, nowHeld);
    const auto change = [&] { write(writer, 1, changed); };

    if (moment == Moment::WhileThePlayerTypes) {
        type(typed, change);
    } else {
        type(typed, {});
        change();
    }
    const QByteArray theirs = readFile(savePath());
    // The window hears of the change, and leaves what the player typed alone.
    QTest::qWait(whileTheWindowHearsOfIt);
    QCOMPARE(m_editor->caption(), modified);

    pressSave();

    if (told.isEmpty()) {
        QCOMPARE(m_editor->messageBoxes.texts(), QStringList());
        QCOMPARE(m_editor->caption(), saved);
        QCOMPARE(m_editor->values(), shown);
    } else {
        QCOMPARE(m_editor->messageBoxes.texts(), QStringList{changedOnDisk(told, nowHeld)});
        QCOMPARE(m_editor->messageBoxes.shown.constFirst().style, platform::MessageBoxStyle::Warning);
        QCOMPARE(m_editor->values(), shown);
        QCOMPARE(m_editor->caption(), modified);
        QCOMPARE(m_editor->status(), openStatus(savePath()));
        QCOMPARE(readFile(savePath()), theirs);

        pressSave();

        QCOMPARE(m_editor->messageBoxes.shown.size(), 1);
        QCOMPARE(m_editor->caption(), saved);
        QCOMPARE(m_editor->values(), shown);
    }
    QCOMPARE(readFile(savePath()), withAmounts(theirs, 1, shown[0].toUInt(), shown[1].toUInt(), shown[2].toUInt()));
    // The backup is the save at the first change of either program, which the command line makes too.
    QCOMPARE(readFile(backup()), writer == Writer::CommandLine ? numberedSave() : theirs);
}

void tst_BesideOthers::boxesFollowTheSaveWithNoEditPending_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("action"); // what the window did last: "open", "switch" or "save"
    QTest::addColumn<QStringList>("changed"); // what the other program sets, twice in a row
    QTest::addColumn<QStringList>("changedAgain");

    QTest::newRow("command-line-after-the-open")
        << Writer::CommandLine << "open" << QStringList{"", "7777", ""} << QStringList{"6", "", "8"};
    QTest::newRow("game-in-place-after-a-switch")
        << Writer::GameInPlace << "switch" << QStringList{"7", "8", "9"} << QStringList{"", "80", ""};
    // Each new file under the save's name is watched anew.
    QTest::newRow("game-by-rename-after-the-open")
        << Writer::GameByRename << "open" << QStringList{"7", "", ""} << QStringList{"70", "", ""};
    QTest::newRow("game-by-rename-after-a-save")
        << Writer::GameByRename << "save" << QStringList{"", "", "9"} << QStringList{"7", "8", "90"};
    // The folder tells of the new file, which the save's own watch cannot.
    QTest::newRow("game-anew-after-the-open")
        << Writer::GameAnew << "open" << QStringList{"", "8", ""} << QStringList{"", "80", "9"};
}

void tst_BesideOthers::boxesFollowTheSaveWithNoEditPending()
{
    QFETCH(Writer, writer);
    QFETCH(QString, action);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, changedAgain);
    const int player = action == u"switch" ? 2 : 1;
    if (action == u"switch")
        m_editor->pressScrollKey(Qt::Key_Down);
    if (action == u"save")
        pressSave();
    const QString caption = action == u"open" ? opened : action == u"switch" ? switched : saved;
    QCOMPARE(m_editor->caption(), caption);

    for (const QStringList &amounts : {changed, changedAgain}) {
        QStringList expected = m_editor->values();
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            if (!amounts[i].isEmpty())
                expected[i] = amounts[i];
        }

        write(writer, player, amounts);

        QTRY_COMPARE_WITH_TIMEOUT(m_editor->values(), expected, longestWaitForTheWatch);
        // A refill is no edit.
        QCOMPARE(m_editor->caption(), caption);
        QCOMPARE(m_editor->status(), openStatus(savePath()));
    }
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList());
    const QByteArray theirs = readFile(savePath());

    pressSave();

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList());
    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(readFile(savePath()), theirs);
    // Nothing typed is pending: the switch drops nothing.
    m_editor->pressScrollKey(Qt::Key_Down);
    QCOMPARE(m_editor->messageBoxes.texts(), QStringList());
}

// The window hears of its own writes, too, and of the backup made beside the save.
void tst_BesideOthers::ownSaveRefillsNothingAndTellsNothing()
{
    m_editor->retype(QStringLiteral("Text1"), QStringLiteral("0011"));
    pressSave();
    QCOMPARE(m_editor->values(), QStringList({"11", "1002", "1003"}));

    QTest::qWait(whileTheWindowHearsOfIt);
    m_editor->retype(QStringLiteral("Text2"), QStringLiteral("12"));
    pressSave();
    QTest::qWait(whileTheWindowHearsOfIt);
    pressSave();

    QCOMPARE(m_editor->messageBoxes.texts(), QStringList());
    QCOMPARE(m_editor->caption(), saved);
    QCOMPARE(m_editor->values(), QStringList({"11", "12", "1003"}));
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), 1, 11, 12, 1003));
    QCOMPARE(readFile(backup()), numberedSave());
}

QTEST_MAIN(tst_BesideOthers)
#include "tst_besideothers.moc"
