#pragma once

#include <QString>

namespace editor {

/// Where the open-file dialog starts when its InitDir names no folder of this system.
[[nodiscard]] QString fallbackStartFolder(const QString &initDir);

} // namespace editor
