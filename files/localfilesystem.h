#pragma once

#include "filesystem.h"

namespace files {

/// The file system of the machine the editor runs on.
class LocalFileSystem final : public FileSystem
{
public:
    [[nodiscard]] std::unique_ptr<OpenFile> openForReading(const QString &path) override;
    [[nodiscard]] std::unique_ptr<OpenFile> openForWriting(const QString &path) override;
    [[nodiscard]] bool isOrdinaryFile(const QString &path) override;
    [[nodiscard]] bool isOrdinaryFileInSight(const QString &path) override;
    [[nodiscard]] bool existsInAnyForm(const QString &path) override;
    [[nodiscard]] bool isSameFile(const QString &path, const QString &otherPath) override;
    CopyOutcome copy(const QString &source, const QString &target) override;
    [[nodiscard]] std::unique_ptr<FileLock> openToLock(const QString &path) override;
};

/// The one byte that a change locks, the same on every system so that each system's build sees
/// the other's lock: far past the end of any save, where no reader of it ever looks.
inline constexpr quint64 changeLockByte = 0x7FFFFFFF00000000;

/// The path of the file that this system opens under `path`: Windows drops the dots and blanks
/// that end a name, so slot2.sav. opens slot2.sav. Elsewhere the path itself.
[[nodiscard]] QString pathTheSystemUses(const QString &path);

/// How this system compares file names: without regard to case on Windows.
[[nodiscard]] Qt::CaseSensitivity fileNameCase();

/// The player's words for an operating-system error number.
[[nodiscard]] QString describeSystemError(int error);

} // namespace files
