#include "savefixture.h"

#include <QDir>

#include <string>

#include <windows.h>

namespace savefixture {

// QFile::link makes an Explorer shortcut on Windows, which is an ordinary file.
bool makeSymbolicLink(const QString &target, const QString &link)
{
    const std::wstring name = QDir::toNativeSeparators(link).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    // Without the privilege, Windows makes links only in Developer Mode, and older versions refuse
    // the flag that asks for that.
    if (!CreateSymbolicLinkW(name.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
        && !CreateSymbolicLinkW(name.c_str(), to.c_str(), 0))
        return false;
    // Wine reports success and makes nothing.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace savefixture
