// Writing in-range amounts into any file for any player changes no byte outside that player's
// twelve, lengthens the file only to hold a field past its end, and reads back what it stored.
//
// Input: one byte choosing the player, four bytes for each of gold, wood and oil, a byte for each
// choosing how it is typed, then the file's contents (at most 2,000 bytes).

#include "fuzzsave.h"

#include <algorithm>

namespace {

constexpr qsizetype maxFileSize = 2000;
constexpr std::size_t headerSize = 1 + 3 * 4 + 3;

struct TypedAmount
{
    QString text;
    quint32 stored;
};

// An in-range amount typed in one of a few forms, and what rounding half to even makes of it.
TypedAmount typedAmount(const uint8_t *raw, quint32 limit, int form)
{
    const quint32 amount = (quint32(raw[0]) | quint32(raw[1]) << 8 | quint32(raw[2]) << 16 | quint32(raw[3]) << 24)
        % (limit + 1);
    const QString digits = QString::number(amount);
    // A fraction is only added below the limit, where rounding up cannot leave the range.
    switch (amount < limit ? form % 6 : 0) {
    case 1:
        return {QStringLiteral("000") + digits, amount};
    case 2:
        return {digits + QStringLiteral(".4"), amount};
    case 3:
        return {digits + QStringLiteral(".5"), amount + amount % 2};
    case 4:
        return {digits + QStringLiteral(".6"), amount + 1};
    case 5:
        return {QStringLiteral(" ") + digits + QStringLiteral(".000 "), amount};
    default:
        return {digits, amount};
    }
}

void putLittleEndian(QByteArray &bytes, qint64 start, quint32 amount)
{
    for (int i = 0; i < savefile::fieldSize; ++i)
        bytes[start + i] = char((amount >> (8 * i)) & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < headerSize)
        return 0;
    static FuzzSave save;
    static files::LocalFileSystem fileSystem;
    const int player = savefile::firstPlayer + data[0] % savefile::lastPlayer;
    const QByteArray before(reinterpret_cast<const char *>(data + headerSize),
                            std::min<qsizetype>(qsizetype(size - headerSize), maxFileSize));
    save.write(before);
    save.player = QString::number(player);

    std::array<quint32, 3> stored{};
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        const savefile::ResourceField &field = savefile::resourceFields[i];
        const TypedAmount typed = typedAmount(data + 1 + 4 * i, field.limit, data[13 + i]);
        save.values[std::size_t(field.resource)] = typed.text;
        stored[i] = typed.stored;
    }

    savefile::SaveFileAccess access(fileSystem, save);
    access.RWriteFile(save.path());

    // The oil field is each player's last, so it alone decides how far the file must reach.
    static_assert(savefile::resourceFields[2].resource == savefile::Resource::Oil);
    const qint64 oilEnd = savefile::fieldStart(savefile::resourceFields[2], player) + savefile::fieldSize;
    QByteArray expected = before;
    if (expected.size() < oilEnd)
        expected.resize(oilEnd, '\0');
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        const savefile::ResourceField &field = savefile::resourceFields[i];
        putLittleEndian(expected, savefile::fieldStart(field, player), stored[i]);
        FUZZ_CHECK(save.values[std::size_t(field.resource)] == QString::number(stored[i]));
    }
    FUZZ_CHECK(save.read() == expected);
    return 0;
}
