#pragma once

#include <QFileDialog>
#include <QString>

namespace platform {

// What differs between the systems' open-file dialogs; each system has its own source file.

/// The options the open-file dialog is shown with.
[[nodiscard]] QFileDialog::Options openDialogOptions();

/// A file-name pattern as the open-file dialog needs it to match names without regard to case.
[[nodiscard]] QString anyCasePattern(const QString &pattern);

/// Where the open-file dialog starts when its InitDir names no folder of this system.
[[nodiscard]] QString fallbackStartFolder(const QString &initDir);

} // namespace platform
