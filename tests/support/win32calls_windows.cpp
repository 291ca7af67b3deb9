#include "win32calls.h"

#include "importtable.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include <windows.h>
#include <winternl.h>

namespace win32calls {

namespace {

CallWatch *activeWatch = nullptr;

// The option that makes the test program a child that startEndedChild() started.
const QString endedChildOption = QStringLiteral("--ended-before-call");

// A function's name as a template argument, so that each watched function has its own replacement.
template<std::size_t size>
struct Name
{
    constexpr Name(const char (&name)[size]) { std::copy_n(name, size, text); }
    char text[size];
};

// What a Win32 function returns when it fails, as a number: a handle of all ones, FALSE, ...
constexpr std::intptr_t invalidHandle = -1;
constexpr std::intptr_t failed = 0;
constexpr std::intptr_t invalidAttributes = INVALID_FILE_ATTRIBUTES;

// A call as the watch names it: the function's name, for most.
template<typename... Arguments>
QString callName(const char *name, const Arguments &...)
{
    return QLatin1String(name);
}

// One function sets many kinds of information: the kind is part of the name.
QString callName(const char *name, HANDLE, const FILE_INFO_BY_HANDLE_CLASS &kind, LPVOID, DWORD)
{
    switch (kind) {
    case FileBasicInfo:
        return QLatin1String(name) + QStringLiteral("-FileBasicInfo");
    case FileDispositionInfo:
        return QLatin1String(name) + QStringLiteral("-FileDispositionInfo");
    case FileRenameInfo:
        return QLatin1String(name) + QStringLiteral("-FileRenameInfo");
    default:
        return QLatin1String(name) + QStringLiteral("-%1").arg(int(kind));
    }
}

// NT's call that sets information of a kind names the kind last.
QString callName(const char *name, HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, const FILE_INFORMATION_CLASS &kind)
{
    if (int(kind) == int(FileLinkInformation))
        return QLatin1String(name) + QStringLiteral("-FileLinkInformation");
    return QLatin1String(name) + QStringLiteral("-%1").arg(int(kind));
}

// What a call is given instead where the system keeps the names it was to delete: most calls
// are given what they were.
template<typename... Arguments>
void keepNamesDeletedOnClose(Arguments &...)
{
}

void keepNamesDeletedOnClose(LPCWSTR &, DWORD &, DWORD &, LPSECURITY_ATTRIBUTES &, DWORD &, DWORD &flags, HANDLE &)
{
    flags &= ~DWORD(FILE_FLAG_DELETE_ON_CLOSE);
}

void keepNamesDeletedOnClose(HANDLE &, FILE_INFO_BY_HANDLE_CLASS &kind, LPVOID &information, DWORD &)
{
    static FILE_DISPOSITION_INFO keep{};
    if (kind == FileDispositionInfo && static_cast<const FILE_DISPOSITION_INFO *>(information)->DeleteFile)
        information = &keep;
}

// Whether a call that is to fail is made all the same: a handle is closed even where closing it
// reports an error, as a write error found at the close.
enum class WhenFailing { NotMade, MadeAnyway };

template<Name name, std::intptr_t failure, WhenFailing whenFailing, typename Function>
struct Replacement;

// Stands in the import table for the function `name`; the real one is called unless the watch
// says the call is to fail.
template<Name name, std::intptr_t failure, WhenFailing whenFailing, typename Result, typename... Arguments>
struct Replacement<name, failure, whenFailing, Result (*)(Arguments...)>
{
    static inline Result (*real)(Arguments...) = nullptr;

    static Result call(Arguments... arguments)
    {
        if (!activeWatch || !activeWatch->nextCallFails(callName(name.text, arguments...))) {
            if (activeWatch && activeWatch->keepsNamesAsHandlesClose())
                keepNamesDeletedOnClose(arguments...);
            return real(arguments...);
        }
        if constexpr (whenFailing == WhenFailing::MadeAnyway) {
            const DWORD error = GetLastError();
            real(arguments...);
            SetLastError(error);
        }
        // NT's calls report no last error but a status: the Win32 error, wrapped as NT wraps one.
        if constexpr (std::is_same_v<Result, NTSTATUS>)
            return NTSTATUS(0xC0070000 | GetLastError());
        else if constexpr (std::is_pointer_v<Result>)
            return reinterpret_cast<Result>(failure);
        else
            return Result(failure);
    }

    // Keeps the function that the import table held and gives the replacement's address instead.
    static ULONG_PTR replace(ULONG_PTR found)
    {
        real = reinterpret_cast<Result (*)(Arguments...)>(found);
        return reinterpret_cast<ULONG_PTR>(&call);
    }
};

struct Watched
{
    const char *name;
    ULONG_PTR (*replace)(ULONG_PTR found);
};

template<Name name, std::intptr_t failure, typename Function, WhenFailing whenFailing = WhenFailing::NotMade>
constexpr Watched watched()
{
    return {name.text, &Replacement<name, failure, whenFailing, Function>::replace};
}

// Every Win32 call that the file layer makes and that can fail.
const Watched watchedCalls[] = {
    watched<"CreateFileW", invalidHandle, decltype(&CreateFileW)>(),
    watched<"CloseHandle", failed, decltype(&CloseHandle), WhenFailing::MadeAnyway>(),
    watched<"GetFileType", failed, decltype(&GetFileType)>(),
    watched<"GetFileInformationByHandle", failed, decltype(&GetFileInformationByHandle)>(),
    watched<"SetFileInformationByHandle", failed, decltype(&SetFileInformationByHandle)>(),
    watched<"GetFileAttributesW", invalidAttributes, decltype(&GetFileAttributesW)>(),
    watched<"SetFileAttributesW", failed, decltype(&SetFileAttributesW)>(),
    watched<"GetFullPathNameW", failed, decltype(&GetFullPathNameW)>(),
    watched<"FindFirstFileExW", invalidHandle, decltype(&FindFirstFileExW)>(),
    watched<"NtSetInformationFile", failed, decltype(&NtSetInformationFile)>(),
    watched<"SetFilePointerEx", failed, decltype(&SetFilePointerEx)>(),
    watched<"ReadFile", failed, decltype(&ReadFile)>(),
    watched<"WriteFile", failed, decltype(&WriteFile)>(),
    watched<"FlushFileBuffers", failed, decltype(&FlushFileBuffers)>(),
    watched<"GetFileSizeEx", failed, decltype(&GetFileSizeEx)>(),
    watched<"LockFileEx", failed, decltype(&LockFileEx)>(),
    watched<"UnlockFileEx", failed, decltype(&UnlockFileEx), WhenFailing::MadeAnyway>(),
    watched<"MoveFileExW", failed, decltype(&MoveFileExW)>(),
    watched<"DeleteFileW", failed, decltype(&DeleteFileW)>(),
};

const Watched *watchedCall(const char *name)
{
    const auto found = std::find_if(std::begin(watchedCalls), std::end(watchedCalls),
                                    [&](const Watched &call) { return std::strcmp(call.name, name) == 0; });
    return found == std::end(watchedCalls) ? nullptr : found;
}

// The program's import table leads each watched function to its replacement.
void replaceImports()
{
    int replaced = 0;
    importtable::forEachImport([&](const char *, const char *function, void **entry) {
        if (const Watched *call = watchedCall(function)) {
            const auto real = reinterpret_cast<ULONG_PTR>(*entry);
            importtable::rewrite(entry, reinterpret_cast<void *>(call->replace(real)));
            ++replaced;
        }
    });
    if (replaced != int(std::size(watchedCalls)))
        qFatal("The program imports %d of the %d watched Win32 calls", replaced, int(std::size(watchedCalls)));
}

} // namespace

CallWatch::CallWatch()
{
    [[maybe_unused]] static const bool replaced = (replaceImports(), true);
    if (activeWatch)
        qFatal("Only one CallWatch may watch at a time");
    activeWatch = this;
}

CallWatch::~CallWatch()
{
    activeWatch = nullptr;
}

void CallWatch::failCall(int callNumber, int error)
{
    m_failingCalls[callNumber] = error;
}

void CallWatch::failEveryCall(const QString &name, int error)
{
    m_everyFailing[name] = error;
}

void CallWatch::endProcessBefore(int callNumber)
{
    m_endingCall = callNumber;
}

bool CallWatch::nextCallFails(const QString &name)
{
    // The caller may read the error of an earlier call after this one.
    const DWORD earlierError = GetLastError();
    if (m_looking)
        return false;
    if (m_look) {
        m_looking = true;
        m_look();
        m_looking = false;
        SetLastError(earlierError);
    }
    m_calls += name;
    if (const auto always = m_everyFailing.find(name); always != m_everyFailing.end()) {
        SetLastError(DWORD(always->second));
        return true;
    }
    if (m_calls.size() == m_endingCall) {
        TerminateProcess(GetCurrentProcess(), endedBeforeACall);
        qFatal("The process did not end");
    }
    const auto failing = m_failingCalls.find(int(m_calls.size()));
    if (failing == m_failingCalls.end()) {
        SetLastError(earlierError);
        return false;
    }
    SetLastError(DWORD(failing->second));
    return true;
}

std::unique_ptr<QProcess> startEndedChild(const QStringList &arguments, int callNumber)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 QStringList{endedChildOption, QString::number(callNumber)} + arguments);
    return child;
}

std::optional<int> runAsEndedChild(const std::function<int(const QStringList &arguments, int callNumber)> &work)
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3 || arguments[1] != endedChildOption)
        return std::nullopt;
    return work(arguments.sliced(3), arguments[2].toInt());
}

} // namespace win32calls
