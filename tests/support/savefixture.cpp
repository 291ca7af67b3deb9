/*
 * Builds saves with known content and judges what a stopped change left of one. Bytes outside the
 * amounts hold a fixed pattern, and the amounts hold numbers that tell player and resource apart,
 * so a stray write shows up. Amounts are written and read at the places that the savefile tables
 * give. leftAfterAStop brings this together: it reads the save and its backup from the disk and
 * compares them with the bytes before and after the change.
 */
#include "savefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace savefixture {

namespace {

const savefile::ResourceField &fieldOf(savefile::Resource resource)
{
    for (const savefile::ResourceField &field : savefile::resourceFields) {
        if (field.resource == resource)
            return field;
    }
    Q_UNREACHABLE();
}

} // namespace

QByteArray canaryBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Gives 11, 48, 85 and so on, wrapping from 233 to 19. As 251 is prime, no value comes twice
    // within 251 bytes, so bytes shifted by fewer places never match.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + 11) % 251);
    return bytes;
}

QByteArray numberedSave(quint32 offset)
{
    QByteArray bytes = canaryBytes(596);
    for (int player = savefile::firstPlayer; player <= savefile::lastPlayer; ++player) {
        const QStringList amounts = numberedAmounts(player, offset);
        // Pairs by position: resourceFields must keep the order of numberedAmounts, which has
        // three entries.
        for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i)
            setAmount(bytes, savefile::resourceFields[i].resource, player, amounts[qsizetype(i)].toUInt());
    }
    return bytes;
}

QStringList numberedAmounts(int player, quint32 offset)
{
    // Player 2 with offset 0 gets 2001, 2002 and 2003.
    return {QString::number(offset + 1000 * player + 1), QString::number(offset + 1000 * player + 2),
            QString::number(offset + 1000 * player + 3)};
}

void setAmount(QByteArray &bytes, savefile::Resource resource, int player, quint32 amount)
{
    const qint64 start = savefile::fieldStart(fieldOf(resource), player);
    // A save too short for the field grows, filled with zeros; a longer one keeps its size.
    if (bytes.size() < start + savefile::fieldSize)
        bytes.resize(start + savefile::fieldSize, '\0');
    // Lowest byte first: 1001 is 0x3E9, stored as E9 03 and then zeros.
    for (int i = 0; i < savefile::fieldSize; ++i)
        bytes[start + i] = char((amount >> (8 * i)) & 0xFF);
}

QByteArray withAmounts(QByteArray bytes, int player, quint32 gold, quint32 wood, quint32 oil)
{
    setAmount(bytes, savefile::Resource::Gold, player, gold);
    setAmount(bytes, savefile::Resource::Wood, player, wood);
    setAmount(bytes, savefile::Resource::Oil, player, oil);
    return bytes;
}

quint32 amountIn(const QByteArray &bytes, savefile::Resource resource, int player)
{
    const qint64 start = savefile::fieldStart(fieldOf(resource), player);
    quint32 amount = 0;
    // Goes from the highest byte down, undoing setAmount, but needs bytes that already reach the
    // field's end. Without the cast to quint8, a byte such as E9 could be extended with its sign
    // and set the upper bits.
    for (int i = savefile::fieldSize - 1; i >= 0; --i)
        amount = (amount << 8) | quint8(bytes.at(start + i));
    return amount;
}

QList<qint64> fieldOffsets(int player)
{
    QList<qint64> offsets;
    for (const savefile::ResourceField &field : savefile::resourceFields) {
        for (int i = 0; i < savefile::fieldSize; ++i)
            offsets += savefile::fieldStart(field, player) + i;
    }
    return offsets;
}

// Judges the amounts one by one, so new gold beside old wood passes, while a mix within one amount
// does not: between 255 and 256, a half-written field reads 511 or 0 and matches neither.
bool holdsEachAmountOldOrNew(const QByteArray &bytes, const QByteArray &before, const QByteArray &after, int player)
{
    if (bytes.size() != before.size())
        return false;
    const QList<qint64> fields = fieldOffsets(player);
    for (qsizetype offset = 0; offset < bytes.size(); ++offset) {
        if (!fields.contains(offset) && bytes[offset] != before[offset])
            return false;
    }
    return std::all_of(savefile::resourceFields.cbegin(), savefile::resourceFields.cend(),
                       [&](const savefile::ResourceField &field) {
                           const quint32 amount = amountIn(bytes, field.resource, player);
                           return amount == amountIn(before, field.resource, player)
                               || amount == amountIn(after, field.resource, player);
                       });
}

LeftAfterAStop leftAfterAStop(const QString &savePath, const QByteArray &before, const QByteArray &after, int player)
{
    const QByteArray bytes = readFile(savePath);
    // Swaps the last three characters, so savePath must end in a three-letter extension: a.sav
    // gives a.bak.
    const QString backupPath = savePath.chopped(3) + QStringLiteral("bak");
    const bool backedUp = QFile::exists(backupPath);
    if (!holdsEachAmountOldOrNew(bytes, before, after, player))
        return {backedUp, QStringLiteral("an amount is torn, or another byte changed")};
    // An unchanged save passes with or without a backup; only a changed one must have it.
    if (bytes != before && !backedUp)
        return {backedUp, QStringLiteral("the save changed with no backup")};
    if (backedUp && readFile(backupPath) != before)
        return {backedUp, QStringLiteral("the backup is not the save as it was")};
    const QFileInfo save(savePath);
    QStringList expected{save.fileName()};
    // The listing comes sorted by name and the comparison minds the order, so bak goes before sav.
    if (backedUp)
        expected.prepend(QFileInfo(backupPath).fileName());
    // Hidden entries are listed too, so a leftover dot file is reported.
    const QStringList entries =
        save.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries != expected)
        return {backedUp, QStringLiteral("the folder holds ") + entries.join(u' ')};
    return {backedUp, {}};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    // On failure these macros return from writeFile alone, and the calling function runs on.
    QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(out.errorString()));
    QCOMPARE(out.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile in(path);
    // A file that cannot be opened reads as empty, so leftAfterAStop notices a missing save by its
    // size when `before` is not empty.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

} // namespace savefixture
