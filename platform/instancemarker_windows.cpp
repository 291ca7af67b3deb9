#include "instancemarker.h"

#include <algorithm>
#include <string>

#include <windows.h>
#include <shlwapi.h>

namespace platform {

namespace {

// The folder that the program file lies in, in its long form and in capitals, as the installer
// names it: Windows takes names without regard to case, and by their short forms too.
std::wstring programFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    if (path.starts_with(LR"(\\?\)"))
        path.erase(0, 4);
    path.erase(std::min(path.find_last_of(L'\\'), path.size()));
    std::wstring longPath(32768, L'\0');
    const DWORD longLength = GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (longLength > 0 && longLength < longPath.size())
        path.assign(longPath.data(), longLength);
    CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

// "krv2sge-" and a hash of the folder: a mutex's name holds no backslash and is short, where a
// folder's name may be neither. The installer hashes the folder with the same call.
std::wstring markerName()
{
    std::wstring folder = programFolder();
    INT32 hash = 0;
    HashData(reinterpret_cast<BYTE *>(folder.data()), static_cast<DWORD>(folder.size() * sizeof(wchar_t)),
             reinterpret_cast<BYTE *>(&hash), sizeof(hash));
    return L"krv2sge-" + std::to_wstring(hash);
}

} // namespace

// The mutex is held until the program ends, when the system closes it. A program that cannot make
// it runs all the same: the installer then finds its files in use.
void markRunningFromProgramFolder()
{
    CreateMutexW(nullptr, FALSE, markerName().c_str());
}

} // namespace platform
