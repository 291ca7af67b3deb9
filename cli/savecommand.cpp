#include "savecommand.h"

#include "backup.h"
#include "changelock.h"
#include "console.h"
#include "failure.h"
#include "namebytes.h"
#include "savefileaccess.h"
#include "saving.h"

#include <algorithm>
#include <utility>

namespace cli {

using namespace Qt::StringLiterals;
using savefile::Resource;

namespace {

// Wide enough for any four bytes as a number, so that the columns stay aligned whatever a save holds.
constexpr qsizetype amountWidth = 10;

// The player, gold, wood and oil as they stand in one line of the table, right-aligned under
// the header: as the window shows them, plain digits.
QString tableLine(const QString &player, const std::array<QString, savefile::resourceFields.size()> &amounts)
{
    QString line = player.rightJustified(6);
    for (const QString &amount : amounts)
        line += u"  "_s + amount.rightJustified(amountWidth);
    return line;
}

QString headerLine()
{
    return tableLine(u"Player"_s, {u"Gold"_s, u"Wood"_s, u"Oil"_s});
}

std::size_t indexOf(Resource resource)
{
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        if (savefile::resourceFields[i].resource == resource)
            return i;
    }
    Q_UNREACHABLE();
}

// What the window's boxes and player number are to the window's Open and Save.
class CommandFields final : public savefile::FieldWindow
{
public:
    CommandFields(QString player, QString file)
        : m_player(std::move(player))
        , m_file(std::move(file))
    {
    }

    [[nodiscard]] QString playerText() const override { return m_player; }
    [[nodiscard]] QString valueText(Resource resource) const override { return m_values[indexOf(resource)]; }
    void setValueText(Resource resource, const QString &text) override { m_values[indexOf(resource)] = text; }
    [[nodiscard]] QString openFilePath() const override { return m_file; }

    [[nodiscard]] QString line() const { return tableLine(m_player, m_values); }

private:
    QString m_player;
    QString m_file;
    std::array<QString, savefile::resourceFields.size()> m_values;
};

// Names the step and the file in a failure of the file system's, so that a script's log tells
// which of the save and its backup failed, and at what.
template<typename Work>
auto step(const QString &what, const QString &file, Work work)
{
    try {
        return work();
    } catch (const files::Failure &failure) {
        throw files::Failure(u"Cannot "_s + what + u' ' + file + u": "_s + failure.description());
    }
}

// As the window opens a named save: a name that is no ordinary file is told, in the player's words.
void checkIsOrdinaryFile(const SaveCommand &command, files::FileSystem &fileSystem)
{
    const bool found = step(u"read the save"_s, command.saveFileName, [&] {
        return fileSystem.isOrdinaryFile(command.saveFile);
    });
    if (!found)
        throw files::Failure(
            savefile::noFileMessage(fileSystem.existsInAnyForm(command.saveFile), command.saveFileName));
}

// The player's line as the save holds it, read as the window's Open reads it.
void readInto(CommandFields &fields, const SaveCommand &command, files::FileSystem &fileSystem)
{
    savefile::SaveFileAccess(fileSystem, fields).ReadFile(command.saveFile);
}

CommandFields readPlayer(const SaveCommand &command, const QString &player, files::FileSystem &fileSystem)
{
    CommandFields fields(player, command.saveFile);
    step(u"read the save"_s, command.saveFileName, [&] { readInto(fields, command, fileSystem); });
    return fields;
}

QStringList show(const SaveCommand &command, files::FileSystem &fileSystem)
{
    QStringList lines{headerLine()};
    for (int player = savefile::firstPlayer; player <= savefile::lastPlayer; ++player)
        lines += readPlayer(command, QString::number(player), fileSystem).line();
    return lines;
}

bool isNamed(const SaveCommand &command)
{
    return std::any_of(command.amounts.begin(), command.amounts.end(),
                       [](const std::optional<QString> &amount) { return amount.has_value(); });
}

// Plain digits with no leading zero: one of more digits than the limit has is out of range
// however large it is.
bool isWithinLimit(const QString &digits, const savefile::ResourceField &field)
{
    return digits.size() <= QString::number(field.limit).size() && digits.toULongLong() <= field.limit;
}

// The range message of the first named amount out of its range, in the order gold, wood, oil.
std::optional<QString> rangeRefusal(const SaveCommand &command)
{
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        if (command.amounts[i] && !isWithinLimit(*command.amounts[i], savefile::resourceFields[i]))
            return savefile::rangeMessage(savefile::resourceFields[i]);
    }
    return std::nullopt;
}

QString byteCount(qint64 bytes)
{
    return bytes == 1 ? u"1 byte"_s : QString::number(bytes) + u" bytes"_s;
}

// Opened for reading and then for writing before the backup is made, so that a save that cannot
// be read or written is refused, as what it is, with the folder as it was. Unlike the window's
// Save, a change never lengthens a file: one too short for the player's fields is no save of the
// game's, and zeros added would not make it one.
void checkCanBeChanged(const SaveCommand &command, int player, files::FileSystem &fileSystem)
{
    step(u"read the save"_s, command.saveFileName, [&] { fileSystem.openForReading(command.saveFile)->close(); });
    const qint64 length = step(u"write the save"_s, command.saveFileName, [&] {
        const std::unique_ptr<files::OpenFile> file = fileSystem.openForWriting(command.saveFile);
        const qint64 size = file->size();
        file->close();
        return size;
    });
    const qint64 needed = savefile::fieldsEnd(player);
    if (length < needed)
        throw files::Failure(command.saveFileName + u" is too short to hold player "_s + QString::number(player)
                                + u"'s amounts: it has "_s + byteCount(length) + u", and they need "_s
                                + byteCount(needed) + u'.');
}

// The change of the named amounts, and only those, under the hold on the save from its reading to
// the end of its write: every check comes before the backup, so that a refusal leaves the folder
// as it was.
Outcome change(const SaveCommand &command, files::FileSystem &fileSystem)
{
    const int player = savefile::playerNumber(command.player);
    if (!isNamed(command))
        return {0, {headerLine(), readPlayer(command, command.player, fileSystem).line()}, {}, {}};
    if (const std::optional<QString> refused = rangeRefusal(command))
        return {failureStatus, {}, *refused, {}};
    const std::optional<QString> noWayBack =
        step(u"look at the backup"_s, savefile::backupPath(command.saveFileName),
             [&] { return savefile::whyNoWayBack(fileSystem, command.saveFile, command.saveFileName); });
    if (noWayBack)
        return {failureStatus, {}, *noWayBack, {}};
    checkCanBeChanged(command, player, fileSystem);
    const std::unique_ptr<files::FileLock> lock = step(u"lock the save"_s, command.saveFileName, [&] {
        return savefile::holdForChange(fileSystem, command.saveFile);
    });
    CommandFields fields = readPlayer(command, command.player, fileSystem);
    step(u"make the backup"_s, savefile::backupPath(command.saveFileName),
         [&] { savefile::backUpOnce(fileSystem, command.saveFile); });
    step(u"write the save"_s, command.saveFileName,
         [&] { savefile::SaveFileAccess(fileSystem, fields).writeAmounts(command.saveFile, command.amounts); });
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        if (command.amounts[i])
            fields.setValueText(savefile::resourceFields[i].resource, *command.amounts[i]);
    }
    try {
        readInto(fields, command, fileSystem);
    } catch (const files::Failure &failure) {
        // The change is on the disk: a script must not take it for one that failed.
        return {0, {headerLine(), fields.line()},
                u"The change was saved in "_s + command.saveFileName + u", but reading it back failed: "_s
                    + failure.description(),
                command.saveFileName};
    }
    return {0, {headerLine(), fields.line()}, {}, command.saveFileName};
}

// Where a change's lines cannot be printed, the one line that tells so says it was saved.
QString toldWhenOutputFails(const Outcome &outcome)
{
    return outcome.savedIn.isEmpty() ? QString() : u"The change was saved in "_s + outcome.savedIn + u"; "_s;
}

platform::Printing printOutcome(const Outcome &outcome)
{
    return platform::printToConsole(outcome.output, files::withControlCharactersShown(outcome.error),
                                    files::withControlCharactersShown(toldWhenOutputFails(outcome)));
}

// As head heads each file's lines where it shows several.
QString nameLine(const QString &saveFileName)
{
    return u"==> "_s + files::withControlCharactersShown(saveFileName) + u" <=="_s;
}

} // namespace

Outcome run(const SaveCommand &command, files::FileSystem &fileSystem)
{
    try {
        checkIsOrdinaryFile(command, fileSystem);
        if (command.kind == SaveCommand::Kind::Show)
            return {0, show(command, fileSystem), {}, {}};
        return change(command, fileSystem);
    } catch (const files::Failure &failure) {
        return {failureStatus, {}, failure.description(), {}};
    }
}

int runEach(const QList<SaveCommand> &commands, files::FileSystem &fileSystem)
{
    const bool underNames = commands.size() > 1;
    int worst = 0;
    bool printedBefore = false;
    for (const SaveCommand &command : commands) {
        Outcome outcome = run(command, fileSystem);
        if (underNames && !outcome.output.isEmpty()) {
            outcome.output.prepend(nameLine(command.saveFileName));
            if (std::exchange(printedBefore, true))
                outcome.output.prepend(QString());
        }
        // Started from the Windows desktop, the program has nowhere to print; the status still tells.
        const platform::Printing printing = printOutcome(outcome);
        worst = std::max(worst, platform::exitStatusAfter(printing, outcome.exitStatus));
        if (printing == platform::Printing::Failed)
            break;
    }
    return worst;
}

} // namespace cli
