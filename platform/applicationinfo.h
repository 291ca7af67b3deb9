#pragma once

#include "version.h"

#include <QString>

namespace platform {

[[nodiscard]] QString applicationTitle();

/// The caption at start: the title and the first and fourth numbers of the file version.
[[nodiscard]] QString startCaption(const krv2sge::FileVersion &version = krv2sge::fileVersion);

} // namespace platform
