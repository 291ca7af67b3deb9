#include "savefileaccess.h"

#include "decimal.h"
#include "failure.h"

#include <span>
#include <utility>
#include <vector>

namespace savefile {

using namespace Qt::StringLiterals;

namespace {

constexpr int hexDigitsPerField = 2 * fieldSize;

// A byte's position as the trace shows it: counted from 1, in hexadecimal.
QString tracePosition(qint64 offset)
{
    return QString::number(offset + 1, 16).toUpper();
}

QString fieldDigits(const QString &amountText)
{
    const std::optional<quint64> amount = Decimal::parse(amountText).roundedHalfToEven();
    if (!amount || *amount > 0xFFFFFFFFU)
        throw files::Failure(QStringLiteral("The amount does not fit in a save file."));
    return QString::number(*amount, 16).toUpper().rightJustified(hexDigitsPerField, u'0');
}

// Where a byte of the current player's fields lies: `significance` 0 is the least significant.
qint64 byteOffset(const FieldWindow &window, const ResourceField &field, int significance)
{
    return fieldStart(field, playerNumber(window.playerText())) + significance;
}

// One byte of the current player's fields: where it lies, and its value.
struct FieldByte
{
    qint64 offset;
    quint8 value;
};
using FieldBytes = std::vector<FieldByte>;

// The bytes that the given amounts make, in the order they are written.
FieldBytes bytesToStore(const FieldWindow &window, const SaveFileAccess::Amounts &amounts)
{
    FieldBytes bytes;
    for (std::size_t i = 0; i < resourceFields.size(); ++i) {
        if (!amounts[i])
            continue;
        const ResourceField &field = resourceFields[i];
        const QString digits = fieldDigits(*amounts[i]);
        for (int byteNumber = 1; byteNumber <= fieldSize; ++byteNumber)
            bytes.push_back({byteOffset(window, field, fieldSize - byteNumber),
                             quint8(digits.mid(2 * byteNumber - 2, 2).toUInt(nullptr, 16))});
    }
    return bytes;
}

// The save as a write found it: its length, and the bytes the write replaces.
struct SaveBefore
{
    qint64 length;
    FieldBytes bytes;
};

SaveBefore readBefore(files::OpenFile &file, FieldBytes bytes)
{
    const qint64 length = file.size();
    for (FieldByte &byte : bytes) {
        file.seek(byte.offset);
        byte.value = file.readByte();
    }
    return {length, std::move(bytes)};
}

// Writes back the bytes that a failed write had already changed, cuts off what it had added past
// the end, and flushes them, through a handle of its own: the failed one may be closed already.
// Where that fails too, some of the bytes may be new and some old, and only the backup holds the
// save whole.
void putBack(files::FileSystem &fileSystem, const QString &filename, const SaveBefore &before, std::size_t written)
{
    if (written == 0)
        return;
    const std::span<const FieldByte> changed = std::span(before.bytes).first(written);
    try {
        const std::unique_ptr<files::OpenFile> file = fileSystem.openForWriting(filename);
        bool lengthened = false;
        for (const FieldByte &byte : changed) {
            lengthened = lengthened || byte.offset >= before.length;
            if (byte.offset >= before.length)
                continue;
            file->seek(byte.offset);
            file->writeByte(byte.value);
        }
        if (lengthened)
            file->resize(before.length);
        file->close();
    } catch (const files::Failure &) {
        throw files::Failure(QStringLiteral("The save could not be written and may be part-written; the backup beside it "
                                     "holds an earlier copy."));
    }
}

} // namespace

int playerNumber(const QString &text)
{
    bool isNumber = false;
    const int player = text.toInt(&isNumber);
    if (!isNumber || player < firstPlayer || player > lastPlayer)
        throw files::Failure(QStringLiteral("The player number must be from 1 to 8."));
    return player;
}

SaveFileAccess::SaveFileAccess(files::FileSystem &fileSystem, FieldWindow &window)
    : m_fileSystem(fileSystem)
    , m_window(window)
{
}

void SaveFileAccess::ReadFile(const QString &filename)
{
    const std::unique_ptr<files::OpenFile> file = m_fileSystem.openForReading(filename);
    for (const ResourceField &field : resourceFields) {
        QString digits;
        for (int significance = fieldSize - 1; significance >= 0; --significance) {
            const qint64 offset = byteOffset(m_window, field, significance);
            Dbg(tracePosition(offset));
            file->seek(offset);
            const quint8 byte = file->readByte();
            digits += QString::number(byte, 16).toUpper().rightJustified(2, u'0');
        }
        Dbg(digits);
        m_window.setValueText(field.resource, QString::number(digits.toUInt(nullptr, 16)));
    }
    file->close();
}

void SaveFileAccess::RWriteFile(const QString &filename)
{
    Amounts amounts;
    for (std::size_t i = 0; i < resourceFields.size(); ++i)
        amounts[i] = m_window.valueText(resourceFields[i].resource);
    writeAmounts(filename, amounts);
    ReadFile(m_window.openFilePath());
}

void SaveFileAccess::writeAmounts(const QString &filename, const Amounts &amounts)
{
    // Every amount is converted before the file is opened, so that a box holding no number can
    // never leave a field half written.
    const FieldBytes newBytes = bytesToStore(m_window, amounts);
    std::unique_ptr<files::OpenFile> file = m_fileSystem.openForWriting(filename);
    // The save as it was, so that a write failing part-way can put it back.
    const SaveBefore before = readBefore(*file, newBytes);
    std::size_t written = 0;
    try {
        for (const FieldByte &byte : newBytes) {
            file->seek(byte.offset);
            Dbg(tracePosition(byte.offset) + u" -- "_s + QString::number(byte.value));
            file->writeByte(byte.value);
            ++written;
        }
        file->close();
    } catch (const files::Failure &) {
        // The editor holds one file open at a time.
        file.reset();
        putBack(m_fileSystem, filename, before, written);
        throw;
    }
}

void SaveFileAccess::Dbg(const QString &msg)
{
    if (m_traceObserver)
        m_traceObserver(msg);
}

void SaveFileAccess::setTraceObserver(TraceObserver observer)
{
    m_traceObserver = std::move(observer);
}

} // namespace savefile
