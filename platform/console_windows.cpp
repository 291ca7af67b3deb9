#include "console.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>

#include <windows.h>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

// Every line ends as Windows ends its lines, the inner lines of a text of several too. A console
// takes the text as it is; a pipe or a file takes the bytes of the system's code page.
bool writeLine(HANDLE handle, const QString &text)
{
    const QString line = QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s) + u"\r\n"_s;
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = line.toStdWString();
        return WriteConsoleW(handle, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    const QByteArray bytes = line.toLocal8Bit();
    return WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
}

bool isOpen(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// What a failed write comes to, in the system's words.
WrittenLine failedWrite()
{
    return {Printing::Failed, qt_error_string(static_cast<int>(GetLastError()))};
}

WrittenLine written(bool succeeded)
{
    return succeeded ? WrittenLine{} : failedWrite();
}

// A program without a console window of its own, started from a command prompt, gets no handles to
// that console, but may join it for a moment.
WrittenLine writeToParentConsole(const QString &text)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return {Printing::NowhereToPrint, {}};
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    const WrittenLine line = console == INVALID_HANDLE_VALUE ? failedWrite() : written(writeLine(console, text));
    if (console != INVALID_HANDLE_VALUE)
        CloseHandle(console);
    FreeConsole();
    return line;
}

} // namespace

WrittenLine writeToConsole(const QString &text, bool isError)
{
    // Output sent to a pipe or a file, as by a script, arrives as a handle of its own.
    const HANDLE handle = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!isOpen(handle))
        return writeToParentConsole(text);
    if (writeLine(handle, text))
        return {};
    const WrittenLine failure = failedWrite();
    // A console's handle that the console companion, krv2sge.com, hands down serves only programs
    // that have joined the console, which a window program has not: it joins its parent's.
    if (GetFileType(handle) == FILE_TYPE_CHAR && writeToParentConsole(text).printing == Printing::Printed)
        return {};
    return failure;
}

// A Windows program is given handles, not descriptors that a file it opens could take.
void occupyClosedStandardStreams()
{
}

} // namespace platform
