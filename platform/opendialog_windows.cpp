#include "opendialog.h"

#include <QDir>

namespace platform {

// The system's own common dialog, as Windows programs show it. The player sees only the filter's
// description, as written before the patterns.
QFileDialog::Options openDialogOptions()
{
    return QFileDialog::HideNameFilterDetails;
}

// The common dialog matches names without regard to case, and knows no bracket expressions.
QString anyCasePattern(const QString &pattern)
{
    return pattern;
}

// Folders here are the game's own, so one that is missing is nowhere else either.
QString fallbackStartFolder(const QString &)
{
    return QDir::homePath();
}

} // namespace platform
