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

// A field's position as the trace shows it: its first byte counted from 1, in hexadecimal.
QString tracePosition(qint64 offset)
{
    return QString::number(offset + 1, 16).toUpper();
}

// A typed amount as the digit text of its field, the most significant byte first.
QString amountDigits(const QString &amountText)
{
    const std::optional<quint64> amount = Decimal::parse(amountText).roundedHalfToEven();
    if (!amount || *amount > 0xFFFFFFFFU)
        throw files::Failure(QStringLiteral("The amount does not fit in a save file."));
    return QString::number(*amount, 16).toUpper().rightJustified(hexDigitsPerField, u'0');
}

// The field's four bytes as the file holds them, lowest offset first, from its digit text.
QByteArray fieldBytes(const QString &digits)
{
    QByteArray bytes(fieldSize, '\0');
    for (int significance = 0; significance < fieldSize; ++significance) {
        const qsizetype digit = hexDigitsPerField - 2 * (significance + 1);
        bytes[significance] = char(digits.mid(digit, 2).toUInt(nullptr, 16));
    }
    return bytes;
}

// The digit text of a field's four bytes, the most significant byte first.
QString fieldDigits(const QByteArray &bytes)
{
    QString digits;
    for (int significance = fieldSize - 1; significance >= 0; --significance)
        digits += QString::number(quint8(bytes.at(significance)), 16).toUpper().rightJustified(2, u'0');
    return digits;
}

qint64 fieldOffset(const FieldWindow &window, const ResourceField &field)
{
    return fieldStart(field, playerNumber(window.playerText()));
}

// One field of the current player: where it lies, and its bytes.
struct FieldContents
{
    qint64 offset;
    QByteArray bytes;
};
using Fields = std::vector<FieldContents>;

// The fields that the given amounts make, in the order they are written.
Fields fieldsToStore(const FieldWindow &window, const SaveFileAccess::Amounts &amounts)
{
    Fields fields;
    for (std::size_t i = 0; i < resourceFields.size(); ++i) {
        if (amounts[i])
            fields.push_back({fieldOffset(window, resourceFields[i]), fieldBytes(amountDigits(*amounts[i]))});
    }
    return fields;
}

// The save as a write found it: its length, and the fields the write replaces.
struct SaveBefore
{
    qint64 length;
    Fields fields;
};

SaveBefore readBefore(files::OpenFile &file, Fields fields)
{
    const qint64 length = file.size();
    for (FieldContents &field : fields)
        field.bytes = file.readAt(field.offset, fieldSize);
    return {length, std::move(fields)};
}

// Writes back the fields that a failed write had already changed, cuts off what it had added past
// the end, and flushes them, through a handle of its own: the failed one may be closed already.
// Where that fails too, some of the fields may be new and some old, and only the backup holds the
// save whole.
void putBack(files::FileSystem &fileSystem, const QString &filename, const SaveBefore &before, std::size_t written)
{
    if (written == 0)
        return;
    const std::span<const FieldContents> changed = std::span(before.fields).first(written);
    try {
        const std::unique_ptr<files::OpenFile> file = fileSystem.openForWriting(filename);
        bool lengthened = false;
        for (const FieldContents &field : changed) {
            // Read past the end, the bytes there are zeros that the cut below takes away again.
            if (field.offset < before.length)
                file->writeAt(field.offset, field.bytes);
            lengthened = lengthened || field.offset + fieldSize > before.length;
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
        const QString digits = fieldDigits(file->readAt(fieldOffset(m_window, field), fieldSize));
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
    const Fields newFields = fieldsToStore(m_window, amounts);
    std::unique_ptr<files::OpenFile> file = m_fileSystem.openForWriting(filename);
    // The save as it was, so that a write failing part-way can put it back.
    const SaveBefore before = readBefore(*file, newFields);
    std::size_t written = 0;
    try {
        // A field's four bytes lie in one sector, as its offset is a multiple of four, so each
        // lands whole or not at all, even where the power fails.
        for (const FieldContents &field : newFields) {
            Dbg(tracePosition(field.offset) + u" -- "_s + fieldDigits(field.bytes));
            file->writeAt(field.offset, field.bytes);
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
