#include "winefolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

struct WindowsPath
{
    QChar driveLetter; // lower case, as in the names of dosdevices
    QStringList names; // the folders below the drive's root
};

std::optional<WindowsPath> splitWindowsPath(const QString &path)
{
    static const QRegularExpression drivePath(u"^([A-Za-z]):([\\\\/].*)?$"_s);
    const QRegularExpressionMatch match = drivePath.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    return WindowsPath{match.captured(1).at(0).toLower(),
                       match.captured(2).split(QRegularExpression(u"[\\\\/]"_s), Qt::SkipEmptyParts)};
}

// Wine reaches a drive through the link dosdevices/c: and so on; a prefix made before those links
// existed, or without them, still keeps drive C: in drive_c.
std::optional<QString> driveRoot(const QString &prefix, QChar driveLetter)
{
    const QFileInfo link(prefix + u"/dosdevices/"_s + driveLetter + u':');
    if (link.exists() || link.isSymLink())
        return link.isDir() ? std::optional(link.canonicalFilePath()) : std::nullopt;
    if (driveLetter == u'c')
        return prefix + u"/drive_c"_s;
    return std::nullopt;
}

// The exact name where it exists, else the first one of another case, as Wine takes it.
std::optional<QString> subfolderIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isDir())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return std::nullopt;
}

std::optional<QString> folderInPrefix(const QString &prefix, const WindowsPath &path)
{
    std::optional<QString> folder = driveRoot(prefix, path.driveLetter);
    for (const QString &name : path.names) {
        if (!folder)
            return std::nullopt;
        folder = subfolderIgnoringCase(*folder, name);
    }
    if (!folder || !QFileInfo(*folder).isDir())
        return std::nullopt;
    return QFileInfo(*folder).canonicalFilePath();
}

// Where game launchers make a prefix for each game, under the home folder: every folder that
// stands for the star is one prefix, or holds one at the rest of the pattern.
const QStringList launcherPrefixPatterns{
    u"Games/*"_s, // Lutris
    u"Games/Heroic/Prefixes/*"_s, // Heroic, older and newer
    u"Games/Heroic/Prefixes/default/*"_s,
    u".local/share/bottles/bottles/*"_s, // Bottles, and as a Flatpak
    u".var/app/com.usebottles.bottles/data/bottles/bottles/*"_s,
    u".local/share/Steam/steamapps/compatdata/*/pfx"_s, // Steam's Proton, and Steam as a Flatpak
    u".steam/steam/steamapps/compatdata/*/pfx"_s,
    u".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/*/pfx"_s,
    u".PlayOnLinux/wineprefix/*"_s,
    u".cxoffice/*"_s, // CrossOver
};

// One listing for each pattern, and none below it, however many prefixes there are.
QStringList launcherPrefixes(const QString &home)
{
    QStringList prefixes;
    for (const QString &pattern : launcherPrefixPatterns) {
        const QDir parent(home + u'/' + pattern.section(u"/*"_s, 0, 0));
        const QString inside = pattern.section(u"/*"_s, 1);
        const QStringList entries = parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &entry : entries)
            prefixes += parent.filePath(entry) + inside;
    }
    return prefixes;
}

// The game writes its saves into its folder: the newest of the folder and what it holds directly
// tells when it ran last, also where a save was written over in place.
QDateTime lastWritten(const QString &folder)
{
    QDateTime newest = QFileInfo(folder).lastModified();
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        newest = std::max(newest, entry.lastModified());
    return newest;
}

std::optional<QString> lastWrittenFolderInPrefixes(const QStringList &prefixes, const WindowsPath &path)
{
    std::optional<QString> newestFolder;
    QDateTime newestTime;
    for (const QString &prefix : prefixes) {
        const std::optional<QString> folder = folderInPrefix(prefix, path);
        if (!folder)
            continue;
        const QDateTime written = lastWritten(*folder);
        if (!newestFolder || written > newestTime) {
            newestFolder = folder;
            newestTime = written;
        }
    }
    return newestFolder;
}

} // namespace

QString wineStartFolder(const QString &windowsFolder, const QString &winePrefix, const QString &home)
{
    const std::optional<WindowsPath> path = splitWindowsPath(windowsFolder);
    if (!path)
        return home;
    QStringList prefixes{home + u"/.wine"_s};
    if (!winePrefix.isEmpty())
        prefixes.prepend(winePrefix);
    for (const QString &prefix : prefixes) {
        if (const std::optional<QString> folder = folderInPrefix(prefix, *path))
            return *folder;
    }
    return lastWrittenFolderInPrefixes(launcherPrefixes(home), *path).value_or(home);
}

} // namespace platform
