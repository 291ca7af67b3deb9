// Reading any file for any player never crashes, and each box shows what the bytes say: the
// little-endian amount where the field lies inside the file, and 0 for every byte past its end.
//
// Input: one byte choosing the player, then the file's contents (at most 2,000 bytes).

#include "fuzzsave.h"

#include <algorithm>

namespace {

constexpr qsizetype maxFileSize = 2000;

// What each box must show, worked out from the bytes without the code under test.
std::array<QString, 3> expectedValues(const QByteArray &contents, int player)
{
    std::array<QString, 3> values;
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        const qint64 start = savefile::fieldStart(savefile::resourceFields[i], player);
        quint32 amount = 0;
        for (int k = savefile::fieldSize - 1; k >= 0; --k) {
            const quint8 byte = start + k < contents.size() ? quint8(contents[start + k]) : 0;
            amount = (amount << 8) | byte;
        }
        if (start + savefile::fieldSize <= contents.size())
            FUZZ_CHECK(amount == littleEndianAt(contents, start));
        values[std::size_t(savefile::resourceFields[i].resource)] = QString::number(amount);
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static FuzzSave save;
    static files::LocalFileSystem fileSystem;
    const int player = savefile::firstPlayer + data[0] % savefile::lastPlayer;
    const QByteArray contents(reinterpret_cast<const char *>(data + 1),
                              std::min<qsizetype>(qsizetype(size - 1), maxFileSize));
    save.write(contents);
    save.player = QString::number(player);
    save.values = {};

    savefile::SaveFileAccess access(fileSystem, save);
    access.ReadFile(save.path());

    FUZZ_CHECK(save.values == expectedValues(contents, player));
    FUZZ_CHECK(save.read() == contents);
    return 0;
}
