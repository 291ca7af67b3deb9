#include "opendialog.h"

#include "winefolder.h"

#include <QDir>

namespace platform {

// Qt's own dialog: the desktops' dialogs differ from one another, and not all of them take the
// bracket patterns below. The player sees only the filter's description.
QFileDialog::Options openDialogOptions()
{
    return QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails;
}

// Names match case by case here, so each letter is offered in both cases.
QString anyCasePattern(const QString &pattern)
{
    QString result;
    for (const QChar c : pattern) {
        if (c.toLower() == c.toUpper()) {
            result += c;
            continue;
        }
        result += u'[';
        result += c.toLower();
        result += c.toUpper();
        result += u']';
    }
    return result;
}

// Here the game runs under Wine, which keeps its Windows folders inside a prefix.
QString fallbackStartFolder(const QString &initDir)
{
    return wineStartFolder(initDir, qEnvironmentVariable("WINEPREFIX"), QDir::homePath());
}

} // namespace platform
