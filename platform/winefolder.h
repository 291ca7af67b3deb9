#pragma once

#include <QString>

namespace platform {

/// Where a Windows program run under Wine finds the folder `windowsFolder` (such as "C:\krv2"):
/// inside the prefix `winePrefix` when that is set and holds it, else inside the default prefix
/// ~/.wine, else inside the game launchers' prefixes under `home`, the one whose folder was written
/// last, else nowhere, in which case this answers `home`. Names are matched without regard to
/// case, as Wine does, and drive letters through the prefix's dosdevices links.
[[nodiscard]] QString wineStartFolder(const QString &windowsFolder, const QString &winePrefix, const QString &home);

} // namespace platform
