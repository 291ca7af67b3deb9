#pragma once

#include <QString>

#include <string>

namespace files {

/// The name to hand a Win32 file call for `path`, with Windows' separators. A path whose full form
/// reaches MAX_PATH becomes that full form behind \\?\ (\\?\UNC\ for a share), where the limit
/// does not apply; shorter ones stay as they are, relative ones too.
[[nodiscard]] std::wstring win32Path(const QString &path);

/// Yes where Win32 takes the last name in `path` for no file at all: a device (CON, NUL, AUX, PRN,
/// COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$, in any case, with any extension and dots or
/// blanks after it; behind \\?\ these are ordinary names) or a stream of a file (`slot1.sav:x`,
/// `slot1.sav::$DATA`).
[[nodiscard]] bool namesDeviceOrStream(const QString &path);

} // namespace files
