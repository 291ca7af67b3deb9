/*
 * Runs a save file reader and writer against a real temporary file and checks which bytes it
 * touches, in what order, and what the value boxes show afterwards. Each test lays down a file of
 * known bytes, sets the fake window's player and boxes, and makes one or more calls on the access
 * object. It then compares the file, the boxes, the trace messages and the recorded file system
 * log. The fake window and the access object share one recording file system, so box updates can
 * be placed in time against file calls. All of these are rebuilt before each test, so nothing
 * carries over from one to the next.
 */
#include "failure.h"
#include "recordingfilesystem.h"
#include "savefileaccess.h"
#include "savefixture.h"

#include <QTemporaryDir>
#include <QTest>

using savefile::Resource;
using savefixture::amountIn;
using savefixture::readFile;
using savefixture::setAmount;
using savefixture::writeFile;

namespace {

/// The window's side of the file operations: the player box, the value boxes and `file`.
class FakeFieldWindow final : public savefile::FieldWindow
{
public:
    // Keeps only a reference, so the file system has to outlive this window.
    explicit FakeFieldWindow(RecordingFileSystem &fileSystem)
        : m_fileSystem(fileSystem)
    {
    }

    QString playerText() const override { return player; }
    // The enum value is the index, so `values` must stay in the order gold 0, wood 1, oil 2.
    QString valueText(Resource resource) const override { return values[std::size_t(resource)]; }
    void setValueText(Resource resource, const QString &text) override
    {
        values[std::size_t(resource)] = text;
        // Notes how many file calls had been logged when the box was set. With an open and one
        // read logged, setting gold gives "0 after 2 calls", which shows that the box was filled
        // before the next field was read.
        setsAfterCalls += QStringLiteral("%1 after %2 calls").arg(int(resource)).arg(m_fileSystem.log().size());
    }
    QString openFilePath() const override { return file; }

    QString player = QStringLiteral("1");
    std::array<QString, 3> values; // gold, wood, oil
    QString file;
    QStringList setsAfterCalls;

private:
    RecordingFileSystem &m_fileSystem;
};

} // namespace

// Qt Test runs each private slot as a test, apart from `init` and the slots ending in `_data`. A
// `_data` slot fills the table for the test of the same name, which then runs once per row.
class tst_SaveFileAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readTouchesThePlayersFieldsInOrder_data();
    void readTouchesThePlayersFieldsInOrder();
    void readShowsTheAmount_data();
    void readShowsTheAmount();
    void readSetsEachBoxAsSoonAsItsFieldIsRead();
    void readTraceMessages();
    void readPastTheEndOfAShortFileIsZero_data();
    void readPastTheEndOfAShortFileIsZero();
    void readOfAMissingFileChangesNoBox();

    void writeChangesOnlyThePlayersTwelveBytes_data();
    void writeChangesOnlyThePlayersTwelveBytes();
    void writeOfNamedAmountsTouchesOnlyTheirBytes_data();
    void writeOfNamedAmountsTouchesOnlyTheirBytes();
    void writeRoundsAndRefills_data();
    void writeRoundsAndRefills();
    void writeTraceMessagesAndOrderOfCalls();
    void writeLengthensAShortFile();
    void writeKeepsTheLengthForEveryPlayer();
    void writeThatCannotOpenChangesNothing();
    void writeOfNoNumberTouchesNoFile();

private:
    [[nodiscard]] QString savePath() const { return m_dir->filePath(QStringLiteral("slot1.sav")); }
    void setBoxes(const QString &gold, const QString &wood, const QString &oil);

    // Members are destroyed in reverse order, so the access object goes before the window and file
    // system it was built on, and the directory with the save file goes last. Keep this order when
    // adding members.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingFileSystem> m_fileSystem;
    std::unique_ptr<FakeFieldWindow> m_window;
    std::unique_ptr<savefile::SaveFileAccess> m_access;
    QStringList m_trace;
};

// Qt Test calls this before every test and also before every data row, so each row starts with an
// empty log, an empty trace and a fresh directory.
void tst_SaveFileAccess::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_fileSystem = std::make_unique<RecordingFileSystem>();
    m_window = std::make_unique<FakeFieldWindow>(*m_fileSystem);
    m_window->file = savePath();
    m_access = std::make_unique<savefile::SaveFileAccess>(*m_fileSystem, *m_window);
    m_trace.clear();
    // The observer appends to the member list, so messages from several calls in one test pile up
    // in the order they were sent.
    m_access->setTraceObserver([this](const QString &msg) { m_trace += msg; });
}

// Assigns the array directly instead of going through `setValueText`, so `setsAfterCalls` holds
// only the updates made by the code under test.
void tst_SaveFileAccess::setBoxes(const QString &gold, const QString &wood, const QString &oil)
{
    m_window->values = {gold, wood, oil};
}

void tst_SaveFileAccess::readTouchesThePlayersFieldsInOrder_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<QList<qint64>>("offsets");

    // Fields of one resource lie four bytes apart by player. Player 3's gold is at 500 + 2 * 4 =
    // 508 and player 8's at 500 + 7 * 4 = 528. The list is in reading order, gold, wood, oil,
    // which is not ascending, because wood lies below gold in the file.
    QTest::newRow("player-1") << 1 << QList<qint64>{500, 436, 564};
    QTest::newRow("player-3") << 3 << QList<qint64>{508, 444, 572};
    QTest::newRow("player-8") << 8 << QList<qint64>{528, 464, 592};
}

// Each field's four bytes in one read, so that a write beside it is seen whole or not at all.
void tst_SaveFileAccess::readTouchesThePlayersFieldsInOrder()
{
    QFETCH(int, player);
    QFETCH(QList<qint64>, offsets);
    // 596 bytes is the shortest file that holds every field tested here: player 8's oil starts at
    // 592 and takes four bytes.
    writeFile(savePath(), savefixture::canaryBytes(596));
    m_window->player = QString::number(player);

    m_access->ReadFile(savePath());

    QCOMPARE(m_fileSystem->offsets(), offsets);
    // The whole log is compared, so an extra read, a second open or a missing close fails the test
    // as well as a wrong offset.
    QStringList expectedCalls{QStringLiteral("openForReading")};
    for (const qint64 offset : offsets)
        expectedCalls << QStringLiteral("readAt %1 4").arg(offset);
    expectedCalls << QStringLiteral("close");
    QCOMPARE(m_fileSystem->log(), expectedCalls);
}

void tst_SaveFileAccess::readShowsTheAmount_data()
{
    QTest::addColumn<QByteArray>("fieldBytes");
    QTest::addColumn<QString>("shown");

    // Bytes are stored lowest first, so FF FF FF 11 is 0x11FFFFFF, or 301989887. The explicit
    // length of 4 matters in these rows: without it the literal would end at its first zero byte,
    // and the row for the top bit would be empty.
    QTest::newRow("gold-limit") << QByteArray("\xFF\xFF\xFF\x11", 4) << "301989887";
    QTest::newRow("zero") << QByteArray(4, '\0') << "0";
    QTest::newRow("thousand") << QByteArray("\xE8\x03\x00\x00", 4) << "1000";
    QTest::newRow("five") << QByteArray("\x05\x00\x00\x00", 4) << "5";
    // 0x80000000 has to appear as 2147483648; read as a signed 32-bit number it would be negative.
    QTest::newRow("top-bit-set-shows-unsigned") << QByteArray("\x00\x00\x00\x80", 4) << "2147483648";
    QTest::newRow("all-bits-set") << QByteArray(4, '\xFF') << "4294967295";
}

void tst_SaveFileAccess::readShowsTheAmount()
{
    QFETCH(QByteArray, fieldBytes);
    QFETCH(QString, shown);
    QByteArray bytes = savefixture::canaryBytes(596);
    // 500 is the gold field of player 1, the player the fake window starts with.
    bytes.replace(500, 4, fieldBytes);
    writeFile(savePath(), bytes);

    m_access->ReadFile(savePath());

    QCOMPARE(m_window->values[0], shown);
}

void tst_SaveFileAccess::readSetsEachBoxAsSoonAsItsFieldIsRead()
{
    writeFile(savePath(), savefixture::canaryBytes(596));

    m_access->ReadFile(savePath());

    // Gold after its read (the open and one call), wood after the next, oil after the third.
    QCOMPARE(m_window->setsAfterCalls,
             QStringList({QStringLiteral("0 after 2 calls"), QStringLiteral("1 after 3 calls"),
                          QStringLiteral("2 after 4 calls")}));
}

void tst_SaveFileAccess::readTraceMessages()
{
    QByteArray bytes = savefixture::canaryBytes(596);
    setAmount(bytes, Resource::Gold, 1, 301989887);
    setAmount(bytes, Resource::Wood, 1, 1000);
    setAmount(bytes, Resource::Oil, 1, 0);
    writeFile(savePath(), bytes);

    m_access->ReadFile(savePath());

    // A read sends one message per field, as eight upper-case hex digits padded with zeros: 1000
    // becomes 000003E8.
    QCOMPARE(m_trace, QStringList({"11FFFFFF", "000003E8", "00000000"}));
}

void tst_SaveFileAccess::readPastTheEndOfAShortFileIsZero_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QStringList>("shown"); // gold, wood, oil

    // Player 1 reads gold at 500-503, then wood at 436-439, then oil at 564-567; a byte past the
    // end must not show what the byte read before it held.
    const QString gold = QString::number(0x01020304);
    const QString wood = QString::number(0x0A0B0C0D);
    // The file ends where gold begins, yet wood at 436 is still read in full. A field past the end
    // therefore yields 0 without stopping the fields after it.
    QTest::newRow("gold-and-oil-wholly-past-the-end") << 500 << QStringList{"0", wood, "0"};
    // Only bytes 564 and 565 exist, holding 18 and 17, the low half of 0x15161718. The two missing
    // high bytes count as zero, which gives 0x00001718.
    QTest::newRow("oil-starting-inside-ending-past-the-end")
        << 566 << QStringList{gold, wood, QString::number(0x00001718)};
    QTest::newRow("oil-right-after-wood-read-in-full") << 564 << QStringList{gold, wood, "0"};
}

void tst_SaveFileAccess::readPastTheEndOfAShortFileIsZero()
{
    QFETCH(int, fileSize);
    QFETCH(QStringList, shown);
    QByteArray bytes = savefixture::canaryBytes(596);
    setAmount(bytes, Resource::Gold, 1, 0x01020304);
    setAmount(bytes, Resource::Wood, 1, 0x0A0B0C0D);
    setAmount(bytes, Resource::Oil, 1, 0x15161718);
    bytes.truncate(fileSize);
    writeFile(savePath(), bytes);

    m_access->ReadFile(savePath());

    QCOMPARE(QStringList(m_window->values.begin(), m_window->values.end()), shown);
    // Reading past the end must leave the file at its short length.
    QCOMPARE(readFile(savePath()), bytes);
}

void tst_SaveFileAccess::readOfAMissingFileChangesNoBox()
{
    // The boxes start with distinct values, so a box cleared or set to 0 before the open failed
    // would show up.
    setBoxes(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));

    QVERIFY_THROWS_EXCEPTION(files::Failure, m_access->ReadFile(m_dir->filePath(QStringLiteral("gone.sav"))));

    QCOMPARE(m_window->values, (std::array<QString, 3>{"1", "2", "3"}));
}

void tst_SaveFileAccess::writeChangesOnlyThePlayersTwelveBytes_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<QString>("gold");
    QTest::addColumn<QString>("wood");
    QTest::addColumn<QString>("oil");

    QTest::newRow("player-1-limits") << 1 << "301989887" << "301989887" << "587202559";
    QTest::newRow("player-2-wood-thousand") << 2 << "7" << "1000" << "0";
    QTest::newRow("player-8-zeros") << 8 << "0" << "0" << "0";
}

void tst_SaveFileAccess::writeChangesOnlyThePlayersTwelveBytes()
{
    QFETCH(int, player);
    QFETCH(QString, gold);
    QFETCH(QString, wood);
    QFETCH(QString, oil);
    // At 700 bytes the file runs on past the last field, so the test also covers data behind the
    // fields and would notice a file cut off after them.
    const QByteArray before = savefixture::canaryBytes(700);
    writeFile(savePath(), before);
    m_window->player = QString::number(player);
    setBoxes(gold, wood, oil);

    m_access->RWriteFile(savePath());

    QByteArray expected = before;
    setAmount(expected, Resource::Gold, player, gold.toUInt());
    setAmount(expected, Resource::Wood, player, wood.toUInt());
    setAmount(expected, Resource::Oil, player, oil.toUInt());
    const QByteArray after = readFile(savePath());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after, expected);
    // Checks the surrounding bytes a second time without relying on `setAmount`, and reports the
    // first byte that differs instead of two whole arrays.
    for (qint64 offset = 0; offset < before.size(); ++offset) {
        if (!savefixture::fieldOffsets(player).contains(offset))
            QCOMPARE(after[offset], before[offset]);
    }
}

void tst_SaveFileAccess::writeOfNamedAmountsTouchesOnlyTheirBytes_data()
{
    QTest::addColumn<QStringList>("amounts"); // gold, wood, oil; empty for one not named

    QTest::newRow("gold-alone") << QStringList{"5", "", ""};
    QTest::newRow("wood-alone") << QStringList{"", "6", ""};
    QTest::newRow("oil-alone") << QStringList{"", "", "7"};
    QTest::newRow("gold-and-oil") << QStringList{"5", "", "7"};
    QTest::newRow("none") << QStringList{"", "", ""};
}

// Only the named fields' bytes are read, written or changed: whatever the others hold stays.
void tst_SaveFileAccess::writeOfNamedAmountsTouchesOnlyTheirBytes()
{
    QFETCH(QStringList, amounts);
    const QByteArray before = savefixture::canaryBytes(596);
    writeFile(savePath(), before);
    m_window->player = QStringLiteral("3");
    // An entry left untouched stands for a resource that isn't named. The empty strings in the
    // table are skipped below and never passed on as amounts.
    savefile::SaveFileAccess::Amounts named;
    QByteArray expected = before;
    QList<qint64> touched;
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        if (amounts[qsizetype(i)].isEmpty())
            continue;
        named[i] = amounts[qsizetype(i)];
        setAmount(expected, savefile::resourceFields[i].resource, 3, amounts[qsizetype(i)].toUInt());
        // Lists each byte of a named field, so `touched` grows by four per field and the offset
        // check accepts any position inside it.
        for (int byte = 0; byte < savefile::fieldSize; ++byte)
            touched += savefile::fieldStart(savefile::resourceFields[i], 3) + byte;
    }

    m_access->writeAmounts(savePath(), named);

    QCOMPARE(readFile(savePath()), expected);
    for (const qint64 offset : m_fileSystem->offsets())
        QVERIFY2(touched.contains(offset), qPrintable(QString::number(offset)));
    // One write per named field: gold and oil give 8 touched bytes, 8 / 4 = 2 writes. For the row
    // "none" both the offsets and the writes must be empty.
    QCOMPARE(m_fileSystem->log().filter(QStringLiteral("writeAt")).size(), touched.size() / savefile::fieldSize);
}

void tst_SaveFileAccess::writeRoundsAndRefills_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint32>("stored");

    QTest::newRow("leading-zeros") << "0050" << quint32(50);
    QTest::newRow("below-half") << "100.4" << quint32(100);
    // A tie goes to the even neighbour: 100.5 becomes 100, while 101.5 becomes 102. Ordinary
    // rounding up would turn the first into 101.
    QTest::newRow("half-to-even-down") << "100.5" << quint32(100);
    QTest::newRow("half-to-even-up") << "101.5" << quint32(102);
    // The same text goes into all three boxes, so gold and wood must store this amount too, though
    // it is above the 301989887 used as their limit in other rows.
    QTest::newRow("oil-limit") << "587202559" << quint32(587202559);
}

void tst_SaveFileAccess::writeRoundsAndRefills()
{
    QFETCH(QString, typed);
    QFETCH(quint32, stored);
    writeFile(savePath(), savefixture::canaryBytes(596));
    setBoxes(typed, typed, typed);

    m_access->RWriteFile(savePath());

    const QByteArray after = readFile(savePath());
    for (const savefile::ResourceField &field : savefile::resourceFields)
        QCOMPARE(amountIn(after, field.resource, 1), stored);
    const QString shown = QString::number(stored);
    // The boxes must show the stored number and not the typed text, so "0050" comes back as "50".
    QCOMPARE(m_window->values, (std::array<QString, 3>{shown, shown, shown}));
}

void tst_SaveFileAccess::writeTraceMessagesAndOrderOfCalls()
{
    writeFile(savePath(), savefixture::canaryBytes(596));
    setBoxes(QStringLiteral("301989887"), QStringLiteral("1000"), QStringLiteral("587202559"));

    m_access->RWriteFile(savePath());

    // The first three messages come from the write and the last three from the refill. A write
    // message begins with the field's offset plus one in hex: gold at 500 gives 501, or 1F5.
    QCOMPARE(m_trace, QStringList({"1F5 -- 11FFFFFF", "1B5 -- 000003E8", "235 -- 22FFFFFF", "11FFFFFF", "000003E8",
                                   "22FFFFFF"}));

    // The write first reads the length and the fields it replaces, so that it could put them
    // back, writes each field's four bytes in one call, and closes its handle before the refill
    // opens the file again.
    QCOMPARE(m_fileSystem->log(),
             QStringList({"openForWriting", "size", "readAt 500 4", "readAt 436 4", "readAt 564 4",
                          "writeAt 500 ffffff11", "writeAt 436 e8030000", "writeAt 564 ffffff22", "close",
                          "openForReading", "readAt 500 4", "readAt 436 4", "readAt 564 4", "close"}));
}

void tst_SaveFileAccess::writeLengthensAShortFile()
{
    const QByteArray before = savefixture::canaryBytes(500);
    writeFile(savePath(), before);
    setBoxes(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));

    m_access->RWriteFile(savePath());

    QByteArray expected = before;
    setAmount(expected, Resource::Gold, 1, 1);
    setAmount(expected, Resource::Wood, 1, 2);
    setAmount(expected, Resource::Oil, 1, 3);
    // Oil is the field furthest back, so the file must grow to 564 + 4 = 568 bytes. Wood at 436
    // lies inside the old length, and gold at 500 starts right at the old end.
    QCOMPARE(expected.size(), 568);
    QCOMPARE(readFile(savePath()), expected);
    QCOMPARE(m_window->values, (std::array<QString, 3>{"1", "2", "3"}));
}

void tst_SaveFileAccess::writeKeepsTheLengthForEveryPlayer()
{
    const QByteArray before = savefixture::canaryBytes(596);
    writeFile(savePath(), before);
    setBoxes(QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("33"));
    // Collects the changes of all rounds, so the final comparison also shows that no later
    // player's write disturbed an earlier player's fields.
    QByteArray expected = before;

    for (int player = savefile::firstPlayer; player <= savefile::lastPlayer; ++player) {
        m_window->player = QString::number(player);
        setBoxes(QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("33"));
        m_access->RWriteFile(savePath());
        setAmount(expected, Resource::Gold, player, 11);
        setAmount(expected, Resource::Wood, player, 22);
        setAmount(expected, Resource::Oil, player, 33);
    }

    QCOMPARE(readFile(savePath()), expected);
}

void tst_SaveFileAccess::writeThatCannotOpenChangesNothing()
{
    const QByteArray before = savefixture::canaryBytes(596);
    writeFile(savePath(), before);
    setBoxes(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    // Makes the first file system call, the open, fail with this text.
    m_fileSystem->failCall(1, QStringLiteral("The file is in use by another program."));

    // Caught by hand because the description is checked too. `QFAIL` returns from the test, so the
    // checks below run only after the expected failure.
    try {
        m_access->RWriteFile(savePath());
        QFAIL("The write did not fail");
    } catch (const files::Failure &failure) {
        QCOMPARE(failure.description(), QStringLiteral("The file is in use by another program."));
    }

    QCOMPARE(readFile(savePath()), before);
    QCOMPARE(m_window->values, (std::array<QString, 3>{"1", "2", "3"}));
    // The failed open is logged, and nothing may follow it: no read, no write and no refill of the
    // boxes.
    QCOMPARE(m_fileSystem->log(), QStringList(QStringLiteral("openForWriting")));
}

void tst_SaveFileAccess::writeOfNoNumberTouchesNoFile()
{
    const QByteArray before = savefixture::canaryBytes(596);
    writeFile(savePath(), before);
    // Only the last box is invalid. All three texts must therefore be converted before the file is
    // opened, or gold and wood could be written before oil is refused.
    setBoxes(QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("five"));

    QVERIFY_THROWS_EXCEPTION(files::Failure, m_access->RWriteFile(savePath()));

    QCOMPARE(readFile(savePath()), before);
    QCOMPARE(m_fileSystem->log(), QStringList());
}

// Supplies a `main` with a core application only, as no real window is needed. The moc file is
// included below because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(tst_SaveFileAccess)
#include "tst_savefileaccess.moc"
