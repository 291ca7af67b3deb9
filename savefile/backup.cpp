#include "backup.h"

#include "failure.h"
#include "localfilesystem.h"
#include "namebytes.h"

#include <QFileInfo>

namespace savefile {

using namespace Qt::StringLiterals;

QString backupPath(const QString &saveFile)
{
    // Named after the file the system opens, so that every name that leads to it finds one backup.
    const QString systemPath = files::pathTheSystemUses(saveFile);
    const QString name = QFileInfo(systemPath).fileName();
    const QString folder = systemPath.first(systemPath.size() - name.size());
    return folder + name.chopped(std::min<qsizetype>(3, name.size())) + u"bak"_s;
}

std::optional<QString> whyNoWayBack(files::FileSystem &fileSystem, const QString &saveFile, const QString &name)
{
    const QString shownName = files::withControlCharactersShown(name);
    const QString backup = backupPath(saveFile);
    if (backup.compare(files::pathTheSystemUses(saveFile), files::fileNameCase()) == 0)
        return shownName
               + u" cannot be changed: its backup would be the file itself. Rename it to end in .sav first."_s;
    if (fileSystem.isSameFile(saveFile, backup)) {
        const QString shownBackup = files::withControlCharactersShown(backupPath(name));
        return shownName + u" cannot be changed: its backup "_s + shownBackup
               + u" is the file itself under another name, a link to it. Remove "_s + shownBackup + u" first."_s;
    }
    return std::nullopt;
}

void checkHasAWayBack(files::FileSystem &fileSystem, const QString &saveFile, const QString &name)
{
    if (const std::optional<QString> refused = whyNoWayBack(fileSystem, saveFile, name))
        throw files::Failure(*refused);
}

void backUpOnce(files::FileSystem &fileSystem, const QString &saveFile)
{
    const QString backup = backupPath(saveFile);
    // A file that the query does not count, hidden or made since, still stops the copy; it is
    // left as it is, and the Save goes on beside it as beside any backup.
    if (!fileSystem.isOrdinaryFileInSight(backup))
        fileSystem.copy(saveFile, backup);
}

} // namespace savefile
