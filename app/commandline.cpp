#include "commandline.h"

#include "console.h"
#include "qtoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace app {

using namespace Qt::StringLiterals;

namespace {

// The status that command-line tools give for a call they do not understand.
constexpr int misuseStatus = 2;

// Qt reads its own options once the desktop is reached; here they are only let past, each with
// its value, and -platform offscreen and the like work as in any Qt program.
void letQtOptionsPast(QCommandLineParser &parser)
{
    for (const QtOption &qtOption : qtOptions()) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        if (qtOption.takesValue)
            option.setValueName(u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString description()
{
    return u"Changes the gold, wood and oil of the players in a Korvanth II saved game: in its\n"
           u"window, or with --show and --player on the command line, with no window.\n\nExamples:\n"
           u"  krv2sge --show slot1.sav\n"
           u"  krv2sge --player 2 --gold 5000 --oil 0 slot1.sav"_s;
}

// The options that show or change a save from the command line instead of in the window.
class SaveOptions
{
public:
    SaveOptions()
    {
        for (const savefile::ResourceField &field : savefile::resourceFields) {
            const QString word = QLatin1String(field.word);
            m_amounts.emplace_back(word, u"With --player: the player's new "_s + word + u", from 0 to "_s
                                             + QString::number(field.limit) + u'.',
                                   u"amount"_s);
        }
    }

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOption(m_show);
        parser.addOption(m_player);
        for (const QCommandLineOption &amount : m_amounts)
            parser.addOption(amount);
    }

    [[nodiscard]] bool anySet(const QCommandLineParser &parser) const
    {
        return parser.isSet(m_show) || parser.isSet(m_player) || anyAmountSet(parser);
    }

    /// Why the options cannot go together; empty when they can.
    [[nodiscard]] QString misuse(const QCommandLineParser &parser, const QString &saveFile) const
    {
        if (parser.isSet(m_show) && (parser.isSet(m_player) || anyAmountSet(parser)))
            return u"--show changes nothing: leave out --player, --gold, --wood and --oil."_s;
        if (!parser.isSet(m_show) && !parser.isSet(m_player))
            return u"--gold, --wood and --oil change the player that --player names."_s;
        if (saveFile.isEmpty())
            return u"Name the save file."_s;
        return {};
    }

    [[nodiscard]] cli::SaveCommand command(const QCommandLineParser &parser, const QString &path,
                                           const QString &name) const
    {
        cli::SaveCommand saveCommand;
        saveCommand.kind = parser.isSet(m_show) ? cli::SaveCommand::Kind::Show : cli::SaveCommand::Kind::Change;
        saveCommand.saveFile = path;
        saveCommand.saveFileName = name;
        saveCommand.player = parser.value(m_player);
        for (std::size_t i = 0; i < m_amounts.size(); ++i) {
            if (parser.isSet(m_amounts[i]))
                saveCommand.amounts[i] = parser.value(m_amounts[i]);
        }
        return saveCommand;
    }

private:
    [[nodiscard]] bool anyAmountSet(const QCommandLineParser &parser) const
    {
        return std::any_of(m_amounts.cbegin(), m_amounts.cend(),
                           [&parser](const QCommandLineOption &amount) { return parser.isSet(amount); });
    }

    QCommandLineOption m_show{u"show"_s, u"Prints the gold, wood and oil of the eight players in the save."_s};
    QCommandLineOption m_player{u"player"_s,
                                u"Changes the amounts of this player, 1 to 8, with the window's checks and backup, "
                                u"and prints them."_s,
                                u"number"_s};
    // Gold, wood and oil, in the order of savefile::resourceFields.
    std::vector<QCommandLineOption> m_amounts;
};

int exitStatus(const CommandLine &commandLine)
{
    return commandLine.request == CommandLine::Request::Misuse ? misuseStatus : 0;
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // As Qt reads its options: -platform is one option, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description());
    // Not addHelpOption(): its --help-all would list options this editor never reads itself.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Displays this help."_s);
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const SaveOptions saveOptions;
    saveOptions.addTo(parser);
    parser.addPositionalArgument(u"savefile"_s, u"The saved game (.sav) to open at start, or to show or change."_s,
                                 u"[savefile]"_s);
    letQtOptionsPast(parser);

    const bool understood = parser.parse(arguments);
    const QString usage = parser.helpText().section(u'\n', 0, 0);
    const auto misuse = [&usage](const QString &reason) {
        return CommandLine{CommandLine::Request::Misuse, {}, {}, reason + u' ' + usage, {}};
    };
    if (!understood)
        return misuse(parser.errorText());
    if (parser.isSet(help))
        return {CommandLine::Request::Help, {}, {}, parser.helpText().trimmed(), {}};
    if (parser.isSet(version))
        return {CommandLine::Request::Version, {}, {},
                QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion(), {}};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return misuse(u"Only one save file can be opened at a time."_s);
    const QString name = files.value(0);
    // The open-file dialog, too, answers a full path.
    const QString path = name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
    if (!saveOptions.anySet(parser))
        return {CommandLine::Request::Start, path, name, {}, {}};
    if (const QString reason = saveOptions.misuse(parser, name); !reason.isEmpty())
        return misuse(reason);
    return {CommandLine::Request::SaveCommand, {}, {}, {}, saveOptions.command(parser, path, name)};
}

std::optional<int> printMessage(const CommandLine &commandLine)
{
    const bool misuse = commandLine.request == CommandLine::Request::Misuse;
    if (!platform::printToConsole(commandLine.message, misuse))
        return std::nullopt;
    return exitStatus(commandLine);
}

int showMessage(const CommandLine &commandLine, platform::MessageBoxes &messageBoxes)
{
    const bool misuse = commandLine.request == CommandLine::Request::Misuse;
    // No window exists yet for the box to stand over.
    const auto style = misuse ? platform::MessageBoxStyle::Error : platform::MessageBoxStyle::Plain;
    messageBoxes.show(nullptr, commandLine.message, style);
    return exitStatus(commandLine);
}

} // namespace app
