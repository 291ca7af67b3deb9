#include "win32path.h"

#include "localfilesystem.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

#include <windows.h>

namespace files {

namespace {

const std::wstring extendedPrefix = L"\\\\?\\";
const std::wstring devicePrefix = L"\\\\.\\";
const std::wstring sharePrefix = L"\\\\";
// What a search for a name takes as wildcards; no file's name holds them.
constexpr QStringView wildcards = u"*?<>\"";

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

// The last name of a path, less the drive of one such as C:slot1.sav.
QString lastName(const QString &path)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (separator >= 0)
        return path.sliced(separator + 1);
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter())
        return path.sliced(2);
    return path;
}

bool isDeviceName(const QString &name)
{
    static const QStringList devices = [] {
        QStringList names{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                          QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        // Windows counts the superscript digits among the ports' numbers, too.
        for (const QChar digit : QStringLiteral("123456789\u00B9\u00B2\u00B3"))
            names << QStringLiteral("COM") + digit << QStringLiteral("LPT") + digit;
        return names;
    }();
    // What comes before the first dot names the device, less the blanks that end it.
    QString stem = name.first(name.contains(u'.') ? name.indexOf(u'.') : name.size());
    while (stem.endsWith(u' '))
        stem.chop(1);
    return devices.contains(stem, Qt::CaseInsensitive);
}

// The last name of `path` as the system reads it: in full where it was given by its short name,
// as LONG~RJJ.SAV for longsavename.sav. As it is where the system cannot tell, as for a name
// that stands for nothing. A search for the one name reads it behind \\?\ too, which Wine's
// GetLongPathNameW hands back unread; a name with wildcards, which no file has, would match others.
QString withLongLastName(const QString &path)
{
    const QString name = lastName(path);
    if (name.isEmpty() || std::ranges::any_of(name, [](QChar c) { return wildcards.contains(c); }))
        return path;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(win32Path(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return path;
    FindClose(search);
    return path.first(path.size() - name.size()) + QString::fromWCharArray(found.cFileName);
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

bool namesDeviceOrStream(const QString &path)
{
    const QString name = lastName(path);
    if (name.contains(u':'))
        return true;
    return !QDir::toNativeSeparators(path).startsWith(QString::fromStdWString(extendedPrefix)) && isDeviceName(name);
}

// As Win32 makes a path whole: the dots and blanks that end its last name go, except behind
// \\?\, which Win32 hands on as it is, and where nothing of the name would be left; and a short
// name is read in full.
QString pathTheSystemUses(const QString &path)
{
    if (QDir::toNativeSeparators(path).startsWith(QString::fromStdWString(extendedPrefix)))
        return withLongLastName(path);
    qsizetype end = path.size();
    while (end > 0 && (path[end - 1] == u'.' || path[end - 1] == u' '))
        --end;
    if (end == 0 || path[end - 1] == u'/' || path[end - 1] == u'\\')
        return path;
    return withLongLastName(path.first(end));
}

} // namespace files
