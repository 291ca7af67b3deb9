#include "nowheretoprint.h"
#include "importtable.h"

#include <windows.h>

namespace {

ConsoleJoins counted;

// The prompt's console, which the test has not: joining and leaving it are counted, and what is
// written on it is kept.
BOOL WINAPI countedAttachConsole(DWORD)
{
    ++counted.joined;
    return TRUE;
}

BOOL WINAPI countedFreeConsole()
{
    ++counted.left;
    return TRUE;
}

// While it prints, the program opens nothing but the console's output.
HANDLE WINAPI openedConsole(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    const auto createFile = reinterpret_cast<decltype(&CreateFileW)>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateFileW")));
    return createFile(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

BOOL WINAPI keptText(HANDLE, const void *text, DWORD length, LPDWORD written, LPVOID)
{
    counted.shown += QString::fromWCharArray(static_cast<const wchar_t *>(text), static_cast<int>(length));
    *written = length;
    return TRUE;
}

// The standard output and error set aside while `action` runs.
void runWithoutStandardStreams(const std::function<void()> &action)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    action();
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);
}

// A test program has a console of its own, so it cannot join its parent's; one started without a
// console could.
bool couldJoinTheParentsConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    FreeConsole();
    return true;
}

} // namespace

bool runWithNowhereToPrint(const std::function<void()> &action)
{
    if (couldJoinTheParentsConsole())
        return false;
    runWithoutStandardStreams(action);
    return true;
}

std::optional<ConsoleJoins> runStartedFromAPrompt(const std::function<void()> &action)
{
    const importtable::Replaced attach("kernel32.dll", "AttachConsole", reinterpret_cast<void *>(&countedAttachConsole));
    const importtable::Replaced free("kernel32.dll", "FreeConsole", reinterpret_cast<void *>(&countedFreeConsole));
    const importtable::Replaced open("kernel32.dll", "CreateFileW", reinterpret_cast<void *>(&openedConsole));
    const importtable::Replaced write("kernel32.dll", "WriteConsoleW", reinterpret_cast<void *>(&keptText));
    if (!attach.replaced() || !free.replaced() || !open.replaced() || !write.replaced())
        return std::nullopt;
    counted = {};
    runWithoutStandardStreams(action);
    return counted;
}
