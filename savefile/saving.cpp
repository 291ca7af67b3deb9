/*
 * Runs one Save from backup to refill, and words the messages for the ways it can be refused.
 * Control passes through save(): backup, range checks, hold, comparison with the disk, write. An
 * amount out of range or changed on disk comes back as a Refusal, while file trouble travels as a
 * thrown Failure. The caller's `lastRead` carries state from one Save to the next, and amounts are
 * compared as texts, not as numbers.
 */
#include "saving.h"

#include "backup.h"
#include "changelock.h"
#include "decimal.h"
#include "failure.h"
#include "namebytes.h"

#include <QFileInfo>
#include <QStringList>

namespace savefile {

using namespace Qt::StringLiterals;

namespace {

// A window of no widgets: ReadFile fills it as it would fill the value boxes, so that the amounts
// read are exactly the texts a refill shows.
class AmountsRead final : public FieldWindow
{
public:
    AmountsRead(const QString &file, const QString &playerText)
        : m_file(file)
        , m_playerText(playerText)
    {
    }

    [[nodiscard]] QString playerText() const override { return m_playerText; }
    [[nodiscard]] QString valueText(Resource resource) const override { return m_amounts[std::size_t(resource)]; }
    void setValueText(Resource resource, const QString &text) override { m_amounts[std::size_t(resource)] = text; }
    [[nodiscard]] QString openFilePath() const override { return m_file; }

private:
    QString m_file;
    QString m_playerText;
    ShownAmounts m_amounts;
};

// "gold", "gold and oil", "gold, wood and oil".
QString listed(const QStringList &words)
{
    // The early return also keeps words.last() below from being called on an empty list.
    if (words.size() < 2)
        return words.join(QString());
    return words.first(words.size() - 1).join(u", "_s) + u" and "_s + words.last();
}

} // namespace

ShownAmounts shownAmounts(const FieldWindow &window)
{
    ShownAmounts shown;
    for (std::size_t i = 0; i < resourceFields.size(); ++i)
        shown[i] = window.valueText(resourceFields[i].resource);
    return shown;
}

QString rangeMessage(const ResourceField &field)
{
    return u"Your "_s + QLatin1String(field.word) + u" can only be up to: "_s + QString::number(field.limit) + u"!!"_s;
}

QString noFileMessage(bool existsInAnyForm, const QString &name)
{
    const QString shownName = files::withControlCharactersShown(name);
    return existsInAnyForm ? shownName + u" is no file."_s : u"The file "_s + shownName + u" was not found."_s;
}

QString changedOnDiskMessage(const ShownAmounts &lastRead, const ShownAmounts &onDisk)
{
    QStringList changed;
    QStringList nowHeld;
    // Both lists grow together: with 100, 200, 300 last read and 100, 250, 300 on disk, `changed`
    // holds "wood" and `nowHeld` "wood 250".
    for (std::size_t i = 0; i < resourceFields.size(); ++i) {
        if (onDisk[i] == lastRead[i])
            continue;
        const QString word = QLatin1String(resourceFields[i].word);
        changed += word;
        nowHeld += word + u' ' + onDisk[i];
    }
    return u"Another program has changed this player's "_s + listed(changed)
           + u" in the save since the editor read it (it now holds "_s + listed(nowHeld)
           + u"). Nothing was saved: the amounts you did not type now show what the save holds, and pressing "
             u"Save again writes the boxes as they now stand."_s;
}

ShownAmounts readShownAmounts(files::FileSystem &fileSystem, const QString &file, const QString &playerText)
{
    AmountsRead read(file, playerText);
    // Bound to `read` rather than to the editor window, so the texts typed there survive this look
    // at the disk.
    SaveFileAccess(fileSystem, read).ReadFile(file);
    return shownAmounts(read);
}

std::optional<Refusal> save(files::FileSystem &fileSystem, SaveFileAccess &access, FieldWindow &window,
                            const QString &file, std::optional<ShownAmounts> &lastRead,
                            const PauseBetweenAttempts &pause)
{
    checkHasAWayBack(fileSystem, file, QFileInfo(file).fileName());
    backUpOnce(fileSystem, file);
    // The first amount out of range ends the Save, so one message names one field. RWriteFile
    // relies on these checks having passed.
    for (const ResourceField &field : resourceFields) {
        if (!Decimal::parse(window.valueText(field.resource)).isWithin(0, field.limit))
            return Refusal{Refusal::Reason::OutOfRange, rangeMessage(field)};
    }
    // Held in a named local until save() returns, so that the comparison, the write and the refill
    // all happen under the same hold.
    const std::unique_ptr<files::FileLock> lock = holdForChange(fileSystem, file, pause);
    // The boxes stand for what the window read; what another program wrote since is not written
    // over unasked.
    const ShownAmounts onDisk = readShownAmounts(fileSystem, file, window.playerText());
    if (lastRead && onDisk != *lastRead) {
        const ShownAmounts shown = shownAmounts(window);
        for (std::size_t i = 0; i < resourceFields.size(); ++i) {
            // Typing is inferred from the text: with 100 last read and 250 on disk, a box showing
            // 500 keeps it, while one showing 100 becomes 250, even if 100 was typed anew.
            const bool typed = shown[i] != (*lastRead)[i];
            if (!typed && shown[i] != onDisk[i])
                window.setValueText(resourceFields[i].resource, onDisk[i]);
        }
        // Worded before `lastRead` is overwritten; afterwards the two would be equal and no amount
        // would be listed.
        const QString message = changedOnDiskMessage(*lastRead, onDisk);
        lastRead = onDisk;
        return Refusal{Refusal::Reason::ChangedOnDisk, message};
    }
    try {
        access.RWriteFile(file);
    } catch (const files::Failure &) {
        // The save may now hold this Save's own bytes, whole or in part: the next Save writes the
        // boxes as they stand.
        lastRead.reset();
        throw;
    }
    // Taken after the refill, when a typed 100.6 already shows as the stored 101; the typed text
    // would look like a change on disk at the next Save.
    lastRead = shownAmounts(window);
    return std::nullopt;
}

} // namespace savefile
