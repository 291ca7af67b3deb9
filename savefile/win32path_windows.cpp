#include "win32path.h"

#include "localfilesystem.h"

#include <QDir>

#include <windows.h>

namespace savefile {

namespace {

const std::wstring extendedPrefix = L"\\\\?\\";
const std::wstring devicePrefix = L"\\\\.\\";
const std::wstring sharePrefix = L"\\\\";

// Absolute, with "." and ".." resolved, as Win32 resolves a name itself; the \\?\ form resolves
// nothing. Empty where the path has no full form.
std::wstring fullPath(const std::wstring &path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    return full;
}

} // namespace

std::wstring win32Path(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    if (native.starts_with(extendedPrefix) || native.starts_with(devicePrefix))
        return native;
    const std::wstring full = fullPath(native);
    if (full.size() < MAX_PATH)
        return native;
    if (full.starts_with(sharePrefix))
        return extendedPrefix + L"UNC\\" + full.substr(sharePrefix.size());
    return extendedPrefix + full;
}

// As Win32 makes a path whole: the dots and blanks that end its last name go, except behind
// \\?\, which Win32 hands on as it is, and where nothing of the name would be left.
QString pathTheSystemUses(const QString &path)
{
    if (QDir::toNativeSeparators(path).startsWith(uR"(\\?\)"))
        return path;
    qsizetype end = path.size();
    while (end > 0 && (path[end - 1] == u'.' || path[end - 1] == u' '))
        --end;
    if (end == 0 || path[end - 1] == u'/' || path[end - 1] == u'\\')
        return path;
    return path.first(end);
}

} // namespace savefile
