/*
 * Turns the dialog's settings into one request to the file chooser, converting the filter and
 * start folder at each ShowOpen().
 */
#include "commondialog.h"

#include "opendialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace platform {

using namespace Qt::StringLiterals;

CommonDialog::CommonDialog(FileChooser &chooser, QWidget *owner)
    : m_chooser(chooser)
    , m_owner(owner)
{
}

void CommonDialog::ShowOpen()
{
    const QString chosen = m_chooser.chooseFileToOpen(
        {DialogTitle, startFolder(InitDir), toolkitNameFilter(Filter), m_owner});
    if (!chosen.isEmpty())
        FileName = chosen;
}

QString toolkitNameFilter(const QString &filter)
{
    const QStringList pieces = filter.split(u'|');
    QStringList entries;
    // Pieces go in pairs, so a last description without patterns is dropped: "A|*.x|B" gives an
    // entry for A only, and an empty filter gives none.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QStringList patterns = pieces[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            pattern = anyCasePattern(pattern.trimmed());
        entries += pieces[i] + u" ("_s + patterns.join(u' ') + u')';
    }
    return entries.join(u";;");
}

QString startFolder(const QString &initDir)
{
    const QFileInfo folder(QDir::fromNativeSeparators(initDir));
    // A relative path goes to the fallback too, as it would otherwise depend on the working
    // directory.
    return folder.isAbsolute() && folder.isDir() ? folder.filePath() : fallbackStartFolder(initDir);
}

} // namespace platform
