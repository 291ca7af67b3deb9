#include "nowheretoprint.h"

#include <windows.h>

namespace {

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
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    action();
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);
    return true;
}
