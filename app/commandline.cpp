#include "commandline.h"

#include "console.h"
#include "qtoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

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
    parser.setApplicationDescription(u"Changes the gold, wood and oil of the players in a Korvanth II saved game."_s);
    // Not addHelpOption(): its --help-all would list options this editor never reads itself.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Displays this help."_s);
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(u"savefile"_s, u"The saved game (.sav) to open at start."_s, u"[savefile]"_s);
    letQtOptionsPast(parser);

    const bool understood = parser.parse(arguments);
    const QString usage = parser.helpText().section(u'\n', 0, 0);
    if (!understood)
        return {CommandLine::Request::Misuse, {}, {}, parser.errorText() + u' ' + usage};
    if (parser.isSet(help))
        return {CommandLine::Request::Help, {}, {}, parser.helpText().trimmed()};
    if (parser.isSet(version))
        return {CommandLine::Request::Version, {}, {},
                QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion()};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return {CommandLine::Request::Misuse, {}, {}, u"Only one save file can be opened at a time. "_s + usage};
    const QString name = files.value(0);
    // The open-file dialog, too, answers a full path.
    return {CommandLine::Request::Start, name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath(), name, {}};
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
