#include "existence.h"

#include "win32path.h"

#include <QString>

#include <windows.h>

namespace savefile {

// Device names such as NUL stand in every folder, where Qt sees nothing; asking for no access
// opens whatever the name stands for without touching it.
bool existsInAnyForm(const QString &path)
{
    const HANDLE opened = CreateFileW(win32Path(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
        CloseHandle(opened);
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
}

} // namespace savefile
