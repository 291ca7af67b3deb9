// Reads a desktop entry as Plasma's menu reads and starts it: KService loads the file, KIO turns
// its command into the program and arguments that Plasma starts with one file, KIconLoader finds
// its icon at each size asked for, and KConfig reads the keys of this editor's own record.
// Usage: kde-loader ENTRY FILE SIZE...; prints "command WORD", "icon SIZE PATH" and
// "key NAME VALUE" lines, or says on stderr why KDE cannot load the entry, with status 1.
#include <KConfigGroup>
#include <KDesktopFile>
#include <KIO/DesktopExecParser>
#include <KIconLoader>
#include <KService>
#include <QGuiApplication>
#include <QTextStream>
#include <QUrl>

namespace {

void printOwnRecord(QTextStream &out, const QString &entryPath)
{
    const KDesktopFile entry(entryPath);
    const KConfigGroup group = entry.desktopGroup();
    for (const QString &key : group.keyList()) {
        if (key.startsWith(QLatin1String("X-Krv2sge-")))
            out << "key " << key << ' ' << group.readEntry(key) << '\n';
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv); // KIconLoader needs one, and its platform
    const QStringList arguments = application.arguments();
    QTextStream errors(stderr);
    if (arguments.size() < 3) {
        errors << "usage: kde-loader ENTRY FILE SIZE...\n";
        return 2;
    }
    const KService service(arguments.at(1));
    if (!service.isValid()) {
        errors << "KService cannot load " << arguments.at(1) << '\n';
        return 1;
    }
    const KIO::DesktopExecParser parser(service, {QUrl::fromLocalFile(arguments.at(2))});
    const QStringList command = parser.resultingArguments();
    if (command.isEmpty()) {
        errors << "KIO cannot start " << service.exec() << ": " << parser.errorMessage() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    for (const QString &word : command)
        out << "command " << word << '\n';
    for (const QString &size : arguments.mid(3))
        out << "icon " << size << ' ' << KIconLoader::global()->iconPath(service.icon(), -size.toInt(), true) << '\n';
    printOwnRecord(out, arguments.at(1));
    return 0;
}
