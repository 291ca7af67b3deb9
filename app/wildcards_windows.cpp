/*
 * Splits a name into folder and last part, and matches wildcards in the last part only, against
 * that one folder's entries.
 */
#include "wildcards.h"

#include <QDir>
#include <QFileInfo>

namespace app {

using namespace Qt::StringLiterals;

// As dir lists them: ordinary files in sight, whatever their case.
QStringList savesNamedBy(const QString &name)
{
    const QString pattern = QFileInfo(name).fileName();
    if (!pattern.contains(u'*') && !pattern.contains(u'?'))
        return {name};
    const QString folder = name.first(name.size() - pattern.size());
    const QStringList matches =
        QDir(folder.isEmpty() ? u"."_s : folder).entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (matches.isEmpty())
        return {name};
    QStringList saves;
    for (const QString &match : matches)
        saves += folder + match;
    return saves;
}

} // namespace app
