#pragma once

// What every way of naming the backup's copy shares.

#include "filesystem.h"
#include "win32file_windows.h"

#include <QString>

#include <string>

namespace files {

// The target's name with a unique ending, in its folder. The name is cut short where the whole
// would pass the longest name, so that every backup's name that fits leaves room for the copy.
[[nodiscard]] QString interimName(const QString &target);

// Why giving the copy `name` failed: a file that already bears the name is left as it is, hidden
// or not, while a folder or a link under the name, or any other error, is a failure.
CopyOutcome fileAlreadyThereOrFail(const std::wstring &name);

enum class CloseErrors { Reported, Ignored };

// Closes the handle of a copy that the system is to delete as it closes, and removes the copy's
// interim name itself, once, where the system has not taken it away: as under Wine, when its own
// removal of the file fails. A failure of the close is reported, where asked, once that is done.
void closeLeavingNoInterimName(Handle &copy, const std::wstring &interimName, CloseErrors errors);

} // namespace files
