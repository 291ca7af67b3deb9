#include "savefileaccess.h"

#include "decimal.h"
#include "failure.h"

#include <array>
#include <utility>

namespace savefile {

using namespace Qt::StringLiterals;

namespace {

constexpr int hexDigitsPerField = 2 * fieldSize;

int playerNumber(const QString &text)
{
    bool isNumber = false;
    const int player = text.toInt(&isNumber);
    if (!isNumber || player < firstPlayer || player > lastPlayer)
        throw Failure(QStringLiteral("The player number must be from 1 to 8."));
    return player;
}

// A byte's position as the trace shows it: counted from 1, in hexadecimal.
QString tracePosition(qint64 offset)
{
    return QString::number(offset + 1, 16).toUpper();
}

QString fieldDigits(const QString &amountText)
{
    const std::optional<quint64> amount = Decimal::parse(amountText).roundedHalfToEven();
    if (!amount || *amount > 0xFFFFFFFFU)
        throw Failure(QStringLiteral("The amount does not fit in a save file."));
    return QString::number(*amount, 16).toUpper().rightJustified(hexDigitsPerField, u'0');
}

} // namespace

SaveFileAccess::SaveFileAccess(FileSystem &fileSystem, FieldWindow &window)
    : m_fileSystem(fileSystem)
    , m_window(window)
{
}

qint64 SaveFileAccess::byteOffset(const ResourceField &field, int significance) const
{
    return fieldStart(field, playerNumber(m_window.playerText())) + significance;
}

void SaveFileAccess::ReadFile(const QString &filename)
{
    const std::unique_ptr<OpenFile> file = m_fileSystem.openForReading(filename);
    for (const ResourceField &field : resourceFields) {
        QString digits;
        for (int significance = fieldSize - 1; significance >= 0; --significance) {
            const qint64 offset = byteOffset(field, significance);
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
    // Every amount is converted before the file is opened, so that a box holding no number can
    // never leave a field half written.
    std::array<QString, resourceFields.size()> digitTexts;
    for (std::size_t i = 0; i < resourceFields.size(); ++i)
        digitTexts[i] = fieldDigits(m_window.valueText(resourceFields[i].resource));

    const std::unique_ptr<OpenFile> file = m_fileSystem.openForWriting(filename);
    for (std::size_t i = 0; i < resourceFields.size(); ++i) {
        for (int byteNumber = 1; byteNumber <= fieldSize; ++byteNumber) {
            const qint64 offset = byteOffset(resourceFields[i], fieldSize - byteNumber);
            file->seek(offset);
            const auto value = quint8(digitTexts[i].mid(2 * byteNumber - 2, 2).toUInt(nullptr, 16));
            Dbg(tracePosition(offset) + u" -- "_s + QString::number(value));
            file->writeByte(value);
        }
    }
    file->close();
    ReadFile(m_window.openFilePath());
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
