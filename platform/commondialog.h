#pragma once

#include "platform.h"

#include <QString>

namespace platform {

/// The open-file dialog as the window uses it: a few settings, then ShowOpen.
class CommonDialog
{
public:
    /// The dialog stands over `owner`, as a control placed on that window.
    CommonDialog(FileChooser &chooser, QWidget *owner);

    /// Shows the dialog; FileName then holds the chosen path, or stays as it was on a cancel.
    void ShowOpen();

    QString FileName;
    QString DialogTitle;
    /// Pairs of description and patterns, all joined by "|".
    QString Filter;
    QString InitDir;

private:
    FileChooser &m_chooser;
    QWidget *m_owner;
};

/// Turns "Description|*.ext|..." into the toolkit's filter, matching the patterns without
/// regard to case.
[[nodiscard]] QString toolkitNameFilter(const QString &filter);

/// The folder itself where it exists; otherwise, on systems other than Windows, the folder that
/// Wine knows by that name, and the player's home folder where there is none.
[[nodiscard]] QString startFolder(const QString &initDir);

} // namespace platform
