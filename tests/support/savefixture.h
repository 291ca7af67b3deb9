#pragma once

#include "resourcefields.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

/// Save files for tests, filled with a known pattern so that a stray write shows.
namespace savefixture {

/// `size` bytes, no two neighbours alike; the pattern never repeats a field's four bytes.
[[nodiscard]] QByteArray canaryBytes(qsizetype size);

/// A 596-byte save in which player p holds gold 1000 * p + 1, wood 1000 * p + 2 and oil
/// 1000 * p + 3, each plus `offset`; every other byte is canary.
[[nodiscard]] QByteArray numberedSave(quint32 offset = 0);
/// The three boxes' texts for a player of numberedSave(offset).
[[nodiscard]] QStringList numberedAmounts(int player, quint32 offset = 0);

/// Puts `amount` little-endian into the player's field, growing `bytes` if needed.
void setAmount(QByteArray &bytes, savefile::Resource resource, int player, quint32 amount);
/// `bytes` with the player's gold, wood and oil set so.
[[nodiscard]] QByteArray withAmounts(QByteArray bytes, int player, quint32 gold, quint32 wood, quint32 oil);
[[nodiscard]] quint32 amountIn(const QByteArray &bytes, savefile::Resource resource, int player);

/// The twelve offsets of a player's fields.
[[nodiscard]] QList<qint64> fieldOffsets(int player);

/// Yes where `bytes`, which a change from `before` to `after` of the player's amounts was stopped
/// in or failed in, holds each of the player's amounts whole, the old one or the new one, and
/// every other byte and the length as `before` does.
[[nodiscard]] bool holdsEachAmountOldOrNew(const QByteArray &bytes, const QByteArray &before, const QByteArray &after,
                                           int player);

/// What a change of the player's amounts from `before` to `after`, stopped part-way, left beside
/// the save: whether the backup is there, and what is wrong, empty where nothing is.
struct LeftAfterAStop
{
    bool backedUp = false;
    QString wrong;
};
/// Looks at the save `savePath` and its folder after such a stop: each amount whole, old or new,
/// and every other byte as before; the save changed only where its backup holds it as it was; and
/// no file but the save and its backup.
[[nodiscard]] LeftAfterAStop leftAfterAStop(const QString &savePath, const QByteArray &before, const QByteArray &after,
                                            int player);

/// What a Save tells the player of the amounts, word for word, whichever front end makes it.
inline const QString goldRange = QStringLiteral("Your gold can only be up to: 301989887!!");
inline const QString woodRange = QStringLiteral("Your wood can only be up to: 301989887!!");
inline const QString oilRange = QStringLiteral("Your oil can only be up to: 587202559!!");
inline const QString notANumber = QStringLiteral("The amount must be a number, such as 1000.");

/// What stands under a save's backup name: nothing of the save's, or the save itself by a link.
enum class BackupLink { None, Symbolic, Hard };
/// What a change of the save `name`, ending in .sav, is refused with where its backup's name is
/// a link to it, whichever front end refuses it.
[[nodiscard]] inline QString linkRefusal(const QString &name)
{
    const QString backup = name.chopped(3) + QStringLiteral("bak");
    return name + QStringLiteral(" cannot be changed: its backup ") + backup
           + QStringLiteral(" is the file itself under another name, a link to it. Remove ") + backup
           + QStringLiteral(" first.");
}
/// ... and where its backup's name is its own, as slot1.bak's is.
[[nodiscard]] inline QString sameNameRefusal(const QString &name)
{
    return name + QStringLiteral(" cannot be changed: its backup would be the file itself. Rename it to end in .sav "
                                 "first.");
}

void writeFile(const QString &path, const QByteArray &bytes);
[[nodiscard]] QByteArray readFile(const QString &path);

} // namespace savefixture

Q_DECLARE_METATYPE(savefixture::BackupLink)
