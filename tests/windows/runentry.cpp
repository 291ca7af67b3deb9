// runentry: runs a command of the editor's entry in Add or Remove Programs as Apps and package
// tools run it, and ends with its status once it has ended. "runentry NAME" reads the entry's
// value NAME (UninstallString, QuietUninstallString) and starts that command line as it stands;
// "runentry NAME cmd" hands it to the command interpreter, "cmd /c COMMAND".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const wchar_t entryKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\krv2sge";

std::wstring entryValue(const wchar_t *name)
{
    wchar_t value[4096];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, entryKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

std::wstring interpreter()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring(L"cmd.exe");
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 100;
    std::wstring command = entryValue(argv[1]);
    if (command.empty()) {
        std::fwprintf(stderr, L"the entry has no %ls\n", argv[1]);
        return 101;
    }
    if (argc > 2 && std::wstring(argv[2]) == L"cmd")
        command = L"\"" + interpreter() + L"\" /c " + command;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        std::fwprintf(stderr, L"%ls could not be started: error %lu\n", command.c_str(), GetLastError());
        return 102;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 103;
    GetExitCodeProcess(started.hProcess, &status);
    return static_cast<int>(status);
}
