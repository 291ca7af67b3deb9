#pragma once

#include <QString>

#include <string>

namespace savefile {

/// The name to hand a Win32 file call for `path`, with Windows' separators. A path whose full form
/// reaches MAX_PATH becomes that full form behind \\?\ (\\?\UNC\ for a share), where the limit
/// does not apply; shorter ones stay as they are, relative ones too.
[[nodiscard]] std::wstring win32Path(const QString &path);

} // namespace savefile
