#pragma once

#include "fuzzcheck.h"
#include "localfilesystem.h"
#include "resourcefields.h"
#include "savefileaccess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <unistd.h>

// A save file on disk for one fuzz input, and the window's side of the file operations.
class FuzzSave final : public savefile::FieldWindow
{
public:
    FuzzSave()
        : m_path(scratchFolder() + QStringLiteral("/krv2sge-fuzz-%1.sav").arg(::getpid()))
    {
    }
    FuzzSave(const FuzzSave &) = delete;
    FuzzSave &operator=(const FuzzSave &) = delete;
    ~FuzzSave() { QFile::remove(m_path); }

    void write(const QByteArray &contents)
    {
        QFile file(m_path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(contents) == contents.size());
    }

    [[nodiscard]] QByteArray read() const
    {
        QFile file(m_path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    [[nodiscard]] const QString &path() const { return m_path; }

    QString playerText() const override { return player; }
    QString valueText(savefile::Resource resource) const override { return values[std::size_t(resource)]; }
    void setValueText(savefile::Resource resource, const QString &text) override
    {
        values[std::size_t(resource)] = text;
    }
    QString openFilePath() const override { return m_path; }

    QString player = QStringLiteral("1");
    std::array<QString, 3> values; // gold, wood, oil

private:
    // Memory-backed where the machine has it, so that a million inputs take a minute, not an hour.
    static QString scratchFolder()
    {
        return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    }

    QString m_path;
};

inline quint32 littleEndianAt(const QByteArray &bytes, qint64 start)
{
    quint32 value = 0;
    for (int i = savefile::fieldSize - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(start + i));
    return value;
}
