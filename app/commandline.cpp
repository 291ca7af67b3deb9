#include "commandline.h"

#include "console.h"
#include "namebytes.h"
#include "qtoptions.h"
#include "wildcards.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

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
           u"window, or with --show and --player on the command line, with no window. On the\n"
           u"command line the player and the amounts are plain whole numbers, digits alone,\n"
           u"whatever the locale.\n\nExamples:\n"
           u"  krv2sge --show slot1.sav\n"
           u"  krv2sge --show *.sav\n"
           u"  krv2sge --player 2 --gold 5000 --oil 0 slot1.sav"_s;
}

// After the options, as a manual page has them.
QString exitStatuses()
{
    return u"Exit status:\n"
           u"  0  The window was closed, or the command line did its work; a change is\n"
           u"     done even where only reading it back failed, which a line tells.\n"
           u"  1  A failure, told in one line: the save is missing, cannot be read or\n"
           u"     written, is too short for the player, would be its own backup or is held\n"
           u"     by another change; the player is not from 1 to 8, an amount is above its\n"
           u"     limit, or the output could not be written (the line says where a change\n"
           u"     was saved all the same). --show of several saves ends with the worst\n"
           u"     status of them.\n"
           u"  2  A misuse: an unknown option, an option given twice, a number that is not\n"
           u"     plain digits, options that do not go together, no save named, or several\n"
           u"     for a change."_s;
}

// The open-file dialog, too, answers a full path.
QString fullPath(const QString &name)
{
    return name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}

bool isPlainDigits(const QString &value)
{
    return !value.isEmpty()
           && std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "02" and "0000" are 2 and 0, as a script means them, however many digits there are.
QString withoutLeadingZeros(const QString &digits)
{
    const qsizetype firstNonZero = digits.indexOf(QRegularExpression(u"[^0]"_s));
    return firstNonZero < 0 ? u"0"_s : digits.sliced(firstNonZero);
}

// An option that takes a whole number, with the range that the player is told of.
struct NumberOption
{
    QCommandLineOption option;
    QString range;
};

// The options that show or change a save from the command line instead of in the window.
class SaveOptions
{
public:
    SaveOptions()
    {
        for (const savefile::ResourceField &field : savefile::resourceFields) {
            const QString word = QLatin1String(field.word);
            const QString range = u"a whole number from 0 to "_s + QString::number(field.limit);
            m_amounts.push_back({QCommandLineOption(word, u"With --player: the player's new "_s + word + u", "_s + range
                                                              + u", in plain digits."_s,
                                                    u"amount"_s),
                                 range});
        }
    }

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOption(m_show);
        parser.addOption(m_player.option);
        for (const NumberOption &amount : m_amounts)
            parser.addOption(amount.option);
    }

    [[nodiscard]] bool shows(const QCommandLineParser &parser) const { return parser.isSet(m_show); }

    [[nodiscard]] bool anySet(const QCommandLineParser &parser) const
    {
        return parser.isSet(m_show) || parser.isSet(m_player.option) || anyAmountSet(parser);
    }

    /// Why the options cannot be taken; empty when they can. Each number's form is checked before
    /// the save's name is asked for: "--player s.sav" names no player, rather than no save.
    [[nodiscard]] QString misuse(const QCommandLineParser &parser, const QStringList &saveFiles) const
    {
        if (const QString repeated = repeatedOption(parser); !repeated.isEmpty())
            return u"--"_s + repeated + u" can be given only once."_s;
        if (QString malformed = malformedNumber(parser); !malformed.isEmpty())
            return malformed;
        if (parser.isSet(m_show) && (parser.isSet(m_player.option) || anyAmountSet(parser)))
            return u"--show changes nothing: leave out --player, --gold, --wood and --oil."_s;
        if (!parser.isSet(m_show) && !parser.isSet(m_player.option))
            return u"--gold, --wood and --oil change the player that --player names."_s;
        if (saveFiles.isEmpty() || saveFiles.contains(QString()))
            return u"Name the save file."_s;
        // A change stopped half way through several saves would leave a script to find out which.
        if (!parser.isSet(m_show) && saveFiles.size() > 1)
            return u"--player changes one save at a time: name only one."_s;
        return {};
    }

    [[nodiscard]] cli::SaveCommand command(const QCommandLineParser &parser, const QString &name) const
    {
        cli::SaveCommand saveCommand;
        saveCommand.kind = parser.isSet(m_show) ? cli::SaveCommand::Kind::Show : cli::SaveCommand::Kind::Change;
        saveCommand.saveFile = fullPath(name);
        saveCommand.saveFileName = name;
        if (parser.isSet(m_player.option))
            saveCommand.player = withoutLeadingZeros(parser.value(m_player.option));
        for (std::size_t i = 0; i < m_amounts.size(); ++i) {
            if (parser.isSet(m_amounts[i].option))
                saveCommand.amounts[i] = withoutLeadingZeros(parser.value(m_amounts[i].option));
        }
        return saveCommand;
    }

private:
    [[nodiscard]] bool anyAmountSet(const QCommandLineParser &parser) const
    {
        return std::any_of(m_amounts.cbegin(), m_amounts.cend(),
                           [&parser](const NumberOption &amount) { return parser.isSet(amount.option); });
    }

    [[nodiscard]] std::vector<const NumberOption *> numberOptions() const
    {
        std::vector<const NumberOption *> options{&m_player};
        for (const NumberOption &amount : m_amounts)
            options.push_back(&amount);
        return options;
    }

    // The first of these options that the arguments give more than once, as the arguments name it.
    [[nodiscard]] QString repeatedOption(const QCommandLineParser &parser) const
    {
        QStringList names = m_show.names();
        for (const NumberOption *number : numberOptions())
            names += number->option.names();
        const QStringList given = parser.optionNames();
        for (const QString &name : names) {
            if (given.count(name) > 1)
                return name;
        }
        return {};
    }

    // Why the first number given that is not plain digits is refused: the option, what it takes
    // and what it got.
    [[nodiscard]] QString malformedNumber(const QCommandLineParser &parser) const
    {
        for (const NumberOption *number : numberOptions()) {
            const QString value = parser.value(number->option);
            if (parser.isSet(number->option) && !isPlainDigits(value))
                return u"--"_s + number->option.names().constFirst() + u" takes "_s + number->range
                       + u" in plain digits, not \""_s + value + u"\"."_s;
        }
        return {};
    }

    QCommandLineOption m_show{u"show"_s, u"Prints the gold, wood and oil of the eight players in the save; of "
                                         u"several, each save's under its name."_s};
    NumberOption m_player{QCommandLineOption(u"player"_s,
                                             u"Changes the amounts named of this player, 1 to 8, with the window's "
                                             u"checks and backup, and prints the player's line."_s,
                                             u"number"_s),
                          u"a number from 1 to 8"_s};
    // Gold, wood and oil, in the order of savefile::resourceFields.
    std::vector<NumberOption> m_amounts;
};

int exitStatus(const CommandLine &commandLine)
{
    switch (commandLine.request) {
    case CommandLine::Request::Misuse:
        return misuseStatus;
    case CommandLine::Request::Failure:
        return cli::failureStatus;
    default:
        return 0;
    }
}

bool isError(const CommandLine &commandLine)
{
    return exitStatus(commandLine) != 0;
}

// The window, with the save `name` open where one is named and its name can be read.
CommandLine startWith(const QString &name, const UnreadableArguments &unreadable)
{
    const QString path = fullPath(name);
    const QString unreadableName = unreadable.value(name);
    if (!unreadableName.isEmpty())
        return {CommandLine::Request::Start, {}, name, files::unreadableNameMessage(unreadableName), {}};
    return {CommandLine::Request::Start, path, name, {}, {}};
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments, const UnreadableArguments &unreadable)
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
    parser.addPositionalArgument(u"savefile"_s,
                                 u"The saved game (.sav) to open at start, or to change; with --show, one or more."_s,
                                 u"[savefile...]"_s);
    letQtOptionsPast(parser);

    const bool understood = parser.parse(arguments);
    const QString usage = parser.helpText().section(u'\n', 0, 0);
    // Its one line holds what was typed, and the program's name, as they are but for control characters.
    const auto misuse = [&usage](const QString &reason) {
        const QString line = files::withControlCharactersShown(reason + u' ' + usage);
        return CommandLine{CommandLine::Request::Misuse, {}, {}, line, {}};
    };
    if (!understood)
        return misuse(parser.errorText());
    if (parser.isSet(help))
        return {CommandLine::Request::Help, {}, {}, parser.helpText().trimmed() + u"\n\n"_s + exitStatuses(), {}};
    if (parser.isSet(version))
        return {CommandLine::Request::Version, {}, {},
                QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion(), {}};
    const QStringList names = parser.positionalArguments();
    if (!saveOptions.anySet(parser))
        return names.size() > 1 ? misuse(u"Only one save file can be opened at a time."_s)
                                : startWith(names.value(0), unreadable);
    if (const QString reason = saveOptions.misuse(parser, names); !reason.isEmpty())
        return misuse(reason);
    for (const QString &name : names) {
        if (const QString unreadableName = unreadable.value(name); !unreadableName.isEmpty())
            return {CommandLine::Request::Failure, {}, {}, files::unreadableNameMessage(unreadableName), {}};
    }
    QList<cli::SaveCommand> saveCommands;
    for (const QString &name : names) {
        for (const QString &save : saveOptions.shows(parser) ? savesNamedBy(name) : QStringList{name})
            saveCommands += saveOptions.command(parser, save);
    }
    return {CommandLine::Request::SaveCommand, {}, {}, {}, saveCommands};
}

std::optional<int> printMessage(const CommandLine &commandLine)
{
    const bool error = isError(commandLine);
    const platform::Printing printing = platform::printToConsole(
        error ? QStringList() : QStringList{commandLine.message}, error ? commandLine.message : QString());
    if (printing == platform::Printing::NowhereToPrint)
        return std::nullopt;
    return platform::exitStatusAfter(printing, exitStatus(commandLine));
}

int showMessage(const CommandLine &commandLine, platform::MessageBoxes &messageBoxes)
{
    // No window exists yet for the box to stand over.
    const auto style = isError(commandLine) ? platform::MessageBoxStyle::Error : platform::MessageBoxStyle::Plain;
    messageBoxes.show(nullptr, commandLine.message, style);
    return exitStatus(commandLine);
}

} // namespace app
