#include "savecommand.h"

#include "console.h"
#include "failure.h"
#include "savefileaccess.h"
#include "saving.h"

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

// As the window opens a named save: a name that is no ordinary file is told, in the player's words.
void checkIsOrdinaryFile(const SaveCommand &command, savefile::FileSystem &fileSystem)
{
    if (!fileSystem.isOrdinaryFile(command.saveFile))
        throw savefile::Failure(
            savefile::noFileMessage(fileSystem.existsInAnyForm(command.saveFile), command.saveFileName));
}

QStringList show(const SaveCommand &command, savefile::FileSystem &fileSystem)
{
    QStringList lines{headerLine()};
    for (int player = savefile::firstPlayer; player <= savefile::lastPlayer; ++player) {
        CommandFields fields(QString::number(player), command.saveFile);
        savefile::SaveFileAccess(fileSystem, fields).ReadFile(command.saveFile);
        lines += fields.line();
    }
    return lines;
}

// The window's Open of the player, the amounts typed over those it shows, and its Save.
Outcome change(const SaveCommand &command, savefile::FileSystem &fileSystem)
{
    CommandFields fields(command.player, command.saveFile);
    savefile::SaveFileAccess access(fileSystem, fields);
    access.ReadFile(command.saveFile);
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i) {
        if (command.amounts[i])
            fields.setValueText(savefile::resourceFields[i].resource, *command.amounts[i]);
    }
    if (const std::optional<QString> refused = savefile::save(fileSystem, access, fields, command.saveFile))
        return {failureStatus, {}, *refused};
    return {0, {headerLine(), fields.line()}, {}};
}

} // namespace

Outcome run(const SaveCommand &command, savefile::FileSystem &fileSystem)
{
    try {
        checkIsOrdinaryFile(command, fileSystem);
        if (command.kind == SaveCommand::Kind::Show)
            return {0, show(command, fileSystem), {}};
        return change(command, fileSystem);
    } catch (const savefile::Failure &failure) {
        return {failureStatus, {}, failure.description()};
    }
}

int print(const Outcome &outcome)
{
    // Started from the Windows desktop, the program has nowhere to print; the status still tells.
    for (const QString &line : outcome.output)
        (void)platform::printToConsole(line, false);
    if (!outcome.error.isEmpty())
        (void)platform::printToConsole(outcome.error, true);
    return outcome.exitStatus;
}

} // namespace cli
