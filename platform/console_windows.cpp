#include "console.h"

#include "plainwin32.h"

#include <QtGlobal>

#include <array>
#include <string_view>

#include <windows.h>

namespace platform {

using namespace Qt::StringLiterals;
using plainwin32::isConsole;
using plainwin32::writeBytes;
using plainwin32::writeText;

namespace {

// Every line ends as Windows ends its lines, the inner lines of a text of several too.
QString windowsLine(const QString &text)
{
    return QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s) + u"\r\n"_s;
}

// The line as the system's wide strings hold it, which a QString's are on Windows.
std::wstring_view wide(const QString &line)
{
    return {reinterpret_cast<const wchar_t *>(line.utf16()), static_cast<std::size_t>(line.size())};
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

constexpr std::array<DWORD, 3> standardStreams{STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

} // namespace

// The console of the command prompt that started the program, which a program without a console
// window of its own gets no handles to, joined once for all the writer's lines.
struct ConsoleWriter::Joined
{
    Joined();
    Joined(const Joined &) = delete;
    Joined &operator=(const Joined &) = delete;
    ~Joined();

    [[nodiscard]] WrittenLine writeLine(const QString &line) const;

    bool attached = false;
    HANDLE output = INVALID_HANDLE_VALUE;
    QString whyNoOutput;
    // Where no console can be joined, the reader is a program of the desktop's, which reads the
    // system's own code page.
    UINT codePage = CP_ACP;
};

// Joining a console may hand the program's standard streams to it: output sent to a file goes on
// to the file.
ConsoleWriter::Joined::Joined()
{
    std::array<HANDLE, standardStreams.size()> handles{};
    for (std::size_t stream = 0; stream < standardStreams.size(); ++stream)
        handles[stream] = GetStdHandle(standardStreams[stream]);
    attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    for (std::size_t stream = 0; stream < standardStreams.size(); ++stream)
        SetStdHandle(standardStreams[stream], handles[stream]);
    if (!attached)
        return;
    codePage = GetConsoleOutputCP();
    output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        whyNoOutput = failedWrite().failure;
}

ConsoleWriter::Joined::~Joined()
{
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (attached)
        FreeConsole();
}

WrittenLine ConsoleWriter::Joined::writeLine(const QString &line) const
{
    if (!attached)
        return {Printing::NowhereToPrint, {}};
    if (output == INVALID_HANDLE_VALUE)
        return {Printing::Failed, whyNoOutput};
    return writeText(output, wide(line)) ? WrittenLine{} : failedWrite();
}

ConsoleWriter::ConsoleWriter() = default;

ConsoleWriter::~ConsoleWriter() = default;

WrittenLine ConsoleWriter::writeLine(const QString &text, bool isError)
{
    const auto joined = [this]() -> const Joined & {
        if (!m_joined)
            m_joined = std::make_unique<Joined>();
        return *m_joined;
    };
    // Sent to a file or a pipe, the bytes are read as the console reads them: `type` and the
    // prompt's own commands, as a console program's output is. That console is the program's own,
    // or else the prompt's that it joins.
    const auto consolesCodePage = [&joined] {
        const UINT own = GetConsoleOutputCP();
        return own != 0 ? own : joined().codePage;
    };
    const QString line = windowsLine(text);
    // Output sent to a pipe or a file, as by a script, arrives as a handle of its own.
    const HANDLE handle = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!isOpen(handle))
        return joined().writeLine(line);
    if (isConsole(handle) ? writeText(handle, wide(line)) : writeBytes(handle, wide(line), consolesCodePage()))
        return {};
    const WrittenLine failure = failedWrite();
    // A console's handle that the console companion, krv2sge.com, hands down serves only programs
    // that have joined the console, which a window program has not: it joins its parent's.
    if (GetFileType(handle) == FILE_TYPE_CHAR && joined().writeLine(line).printing == Printing::Printed)
        return {};
    return failure;
}

// A Windows program is given handles, not descriptors that a file it opens could take.
void occupyClosedStandardStreams()
{
}

} // namespace platform
