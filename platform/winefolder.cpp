#include "winefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace editor {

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
    return home;
}

} // namespace editor
