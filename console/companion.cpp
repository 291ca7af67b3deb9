// krv2sge.com, the console companion of krv2sge.exe. A command prompt takes a .com before an .exe
// of the same name, and waits only for a console program: this one starts krv2sge.exe with its own
// command line as typed (so --help names the program as the player did) and the prompt's own
// handles, waits for it and passes its status on. Where it only opens the window, it starts the
// window and returns at once, as the .exe alone would.
// A change that it waits for ends with it: killed, or stopped by Ctrl+C, the companion takes the
// .exe with it, so that no change lands after the prompt has seen the companion end.
// It loads no Qt, so that it adds next to nothing to the .exe's own start.
#include "plainwin32.h"

#include <windows.h>

#include <string>

namespace {

using plainwin32::lastErrorText;
using plainwin32::ownPath;

// The status of the command line's failures (cli::runEach's).
constexpr DWORD failureStatus = 1;

// No option, or only the save to open: the window, which the prompt need not wait for.
bool onlyOpensTheWindow(int argc, wchar_t **argv)
{
    return argc == 1 || (argc == 2 && argv[1][0] != L'-');
}

// krv2sge.exe beside this program, whatever name it has been given.
std::wstring windowProgramPath()
{
    std::wstring path = ownPath();
    const std::size_t dot = path.find_last_of(L".\\");
    if (dot != std::wstring::npos && path[dot] == L'.')
        path.resize(dot);
    return path + L".exe";
}

// Sent to a file or a pipe, the line is in the code page that the console reads, as the window
// program's own lines are; the system's own only where there is no console.
void writeError(const std::wstring &text)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring line = text + L"\r\n";
    if (plainwin32::isConsole(error)) {
        plainwin32::writeText(error, line);
        return;
    }
    const UINT consolesCodePage = GetConsoleOutputCP();
    plainwin32::writeBytes(error, line, consolesCodePage != 0 ? consolesCodePage : CP_ACP);
}

// Started with the prompt's handles, where it must print into the prompt's console or its pipes.
// Detached from the console as a window program is on Windows: Wine would hand it the console,
// where its Qt's warnings would wait while the prompt reads the keyboard, and no window appear.
// Started suspended where it is waited for, so that it runs nothing before it is in the job.
bool startProgram(const std::wstring &program, bool withOwnHandles, PROCESS_INFORMATION &started)
{
    std::wstring commandLine = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (withOwnHandles) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    const DWORD flags = DETACHED_PROCESS | (withOwnHandles ? CREATE_SUSPENDED : 0);
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, withOwnHandles, flags, nullptr,
                          nullptr, &startup, &started)
           != 0;
}

// The job that the waited-for program runs in: the system ends it once the last handle to the
// job is closed, which it does for a companion that was killed, too.
HANDLE jobEndingWithThisProgram()
{
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

HANDLE changeJob = nullptr;

// Ctrl+C or the console's close: the change ends here, and the wait for it with it, before the
// companion ends; the system's own handling would end the companion alone.
BOOL WINAPI endTheChange(DWORD)
{
    TerminateJobObject(changeJob, STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// Where the system gives no job (one that runs this companion may forbid jobs of its own), the
// program still runs, as before.
void tieToThisProgram(const PROCESS_INFORMATION &started)
{
    const HANDLE job = jobEndingWithThisProgram();
    if (job != nullptr && AssignProcessToJobObject(job, started.hProcess)) {
        changeJob = job;
        SetConsoleCtrlHandler(endTheChange, TRUE);
    } else if (job != nullptr) {
        CloseHandle(job);
    }
    ResumeThread(started.hThread);
}

DWORD statusOnceEnded(const PROCESS_INFORMATION &started)
{
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = failureStatus;
    GetExitCodeProcess(started.hProcess, &status);
    return status;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring program = windowProgramPath();
    const bool waits = !onlyOpensTheWindow(argc, argv);
    PROCESS_INFORMATION started{};
    if (!startProgram(program, waits, started)) {
        writeError(L"krv2sge: " + program + L" could not be started: " + lastErrorText());
        return failureStatus;
    }
    if (waits)
        tieToThisProgram(started);
    const DWORD status = waits ? statusOnceEnded(started) : 0;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
