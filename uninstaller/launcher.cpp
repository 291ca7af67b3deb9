// krv2sge-uninstall.exe, the uninstaller that Apps and package tools start, with or without /S.
// The uninstaller proper, krv2sge-uninstall-pages.exe beside it (NSIS's), started without _?=
// hands itself to a copy in %TEMP% and ends at once with status 0, so that its caller would take
// an uninstall that has not begun, or that is refused, for one that is done. This one copies it
// into a folder of its own, runs that copy in place (_?= the copy's folder), waits for it and ends
// with its status: 0 once the copy is gone, 1 where the player cancelled, 2 where nothing was
// removed or the copy kept its uninstaller.
//
// A running program's file cannot be deleted, but can be renamed within its volume: the
// uninstaller proper moves this program's file into the folder of its copy before it removes any
// file, so that the copy's folder can go, and this program puts it back where the uninstall did
// not go through, killed part-way too. That folder, made for each run on the copy's volume (in
// %TEMP% where that is there, else beside the copy), is all that is left: this program's file,
// which the next run removes. No admin rights are needed, and nothing waits for a restart.
#include "plainwin32.h"

#include <windows.h>

#include <string>

namespace {

using plainwin32::lastErrorText;
using plainwin32::ownPath;

const std::wstring pagesName = L"krv2sge-uninstall-pages.exe";
const std::wstring launcherName = L"krv2sge-uninstall.exe";
const std::wstring runFolderPrefix = L"krv2sge-uninstall-";

// What NSIS returns where its script aborts with nothing removed.
constexpr DWORD refusedStatus = 2;

std::wstring folderOf(const std::wstring &path)
{
    const std::size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring volumeOf(const std::wstring &path)
{
    std::wstring volume(MAX_PATH, L'\0');
    if (!GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        return {};
    volume.resize(wcslen(volume.c_str()));
    return volume;
}

std::wstring tempFolder()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(length);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

// Where this run's folder goes: %TEMP%, or, where that lies on another volume than the copy (the
// rename cannot leave its volume), the folder that holds the copy.
std::wstring placeForRunFolder(const std::wstring &copyFolder)
{
    const std::wstring temp = tempFolder();
    if (!temp.empty() && CompareStringOrdinal(volumeOf(temp).c_str(), -1, volumeOf(copyFolder).c_str(), -1, TRUE)
                             == CSTR_EQUAL)
        return temp;
    return folderOf(copyFolder);
}

// The folders that earlier runs left, with the files they may hold: a folder that holds anything
// else, or a program that still runs, stays.
void removeEarlierRunFolders(const std::wstring &place)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((place + L"\\" + runFolderPrefix + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            continue;
        const std::wstring folder = place + L"\\" + found.cFileName;
        DeleteFileW((folder + L"\\" + launcherName).c_str());
        DeleteFileW((folder + L"\\" + pagesName).c_str());
        RemoveDirectoryW(folder.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A new folder of this run's own in PLACE, or "" where none can be made. Hidden, since it may be
// left beside the copy's folder.
std::wstring makeRunFolder(const std::wstring &place)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring folder = place + L"\\" + runFolderPrefix + std::to_wstring(GetCurrentProcessId()) + L"-"
                                    + std::to_wstring(attempt) + L".tmp";
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
            return folder;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// The arguments as the caller wrote them, after the program's name.
std::wstring callersArguments()
{
    const wchar_t *line = GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"')
            ++line;
        if (*line == L'"')
            ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

// The caller's arguments, which name the copy's folder with _?= where an installer runs it in place,
// else this program's folder.
std::wstring argumentsInPlace(const std::wstring &copyFolder)
{
    std::wstring arguments = callersArguments();
    if (arguments.find(L"_?=") == std::wstring::npos)
        arguments += (arguments.empty() ? L"_?=" : L" _?=") + copyFolder;
    return arguments;
}

// Whether the caller asked for no page and no message, as NSIS reads /S: an argument of its own.
bool silent(const std::wstring &arguments)
{
    const std::wstring padded = L" " + arguments + L" ";
    return padded.find(L" /S ") != std::wstring::npos;
}

// Says why nothing was uninstalled, but under /S, and returns the status that says so.
DWORD refuse(const std::wstring &reason)
{
    if (!silent(callersArguments()))
        MessageBoxW(nullptr, (L"Korvanth II - SGE cannot be uninstalled: " + reason).c_str(),
                    L"Korvanth II - SGE Uninstall", MB_OK | MB_ICONSTOP);
    return refusedStatus;
}

// Runs PROGRAM with ARGUMENTS, in this program's current folder, and returns its status once it has
// ended.
bool runToEnd(const std::wstring &program, const std::wstring &arguments, DWORD &status)
{
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return false;
    WaitForSingleObject(started.hProcess, INFINITE);
    status = refusedStatus;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    const std::wstring copyFolder = folderOf(ownPath());
    const std::wstring arguments = argumentsInPlace(copyFolder);
    const std::wstring place = placeForRunFolder(copyFolder);
    removeEarlierRunFolders(place);
    const std::wstring runFolder = makeRunFolder(place);
    if (runFolder.empty())
        return static_cast<int>(refuse(L"no folder can be made in \"" + place + L"\": " + lastErrorText()));
    const std::wstring pages = runFolder + L"\\" + pagesName;
    DWORD status = refusedStatus;
    bool ran = false;
    if (CopyFileW((copyFolder + L"\\" + pagesName).c_str(), pages.c_str(), TRUE)) {
        // A folder that is a program's current folder cannot be removed: neither this one's nor
        // the copy's may be, so both programs run in the place of the run's folder.
        SetCurrentDirectoryW(place.c_str());
        ran = runToEnd(pages, arguments, status);
    }
    const std::wstring failure = ran ? std::wstring() : lastErrorText();
    DeleteFileW(pages.c_str());
    // Where the copy still has the uninstaller proper, which goes last, the uninstall did not go
    // through, whatever status it ended with (a kill may give 0): the copy keeps this program too.
    if (GetFileAttributesW((copyFolder + L"\\" + pagesName).c_str()) != INVALID_FILE_ATTRIBUTES) {
        MoveFileW((runFolder + L"\\" + launcherName).c_str(), (copyFolder + L"\\" + launcherName).c_str());
        if (status == 0)
            status = refusedStatus;
    }
    // Where the uninstall went through, this program's file is in the folder and keeps it.
    RemoveDirectoryW(runFolder.c_str());
    if (!ran)
        return static_cast<int>(refuse(L"\"" + copyFolder + L"\\" + pagesName + L"\" cannot be run: " + failure));
    return static_cast<int>(status);
}
