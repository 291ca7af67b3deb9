// otheruninstaller: stands in for another program's uninstall.exe in a folder that a player might
// choose for the editor. Run, it deletes the file "marker" beside itself, so that a test sees
// whether anything ran it.
#include <windows.h>

#include <string>

int wmain()
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    path.erase(path.find_last_of(L'\\') + 1);
    DeleteFileW((path + L"marker").c_str());
    return 0;
}
