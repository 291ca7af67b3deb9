#include "copyname_windows.h"

#include "failure.h"
#include "filesystemerror.h"
#include "win32file_windows.h"

#include <QFileInfo>
#include <QUuid>

namespace files {

namespace {

// Windows' file systems take names of up to 255 UTF-16 units; Wine keeps them on Linux as up to
// 255 bytes of UTF-8, which are never fewer, so the cut counts those.
constexpr qsizetype longestName = 255;

} // namespace

QString interimName(const QString &target)
{
    const QString ending = u'.' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const QString name = QFileInfo(target).fileName();
    qsizetype kept = name.size();
    // Half of a pair of UTF-16 units is no character.
    while (kept > 0
           && (name.first(kept).toUtf8().size() + ending.size() > longestName || name[kept - 1].isHighSurrogate()))
        --kept;
    return target.first(target.size() - name.size()) + name.first(kept) + ending;
}

CopyOutcome fileAlreadyThereOrFail(const std::wstring &name)
{
    const DWORD error = GetLastError();
    if (!meansNameTaken(error))
        failWith(error);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Failure(describe(FileSystemError::FolderInTheWay));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        failWith(error);
    return CopyOutcome::FileAlreadyThere;
}

void closeLeavingNoInterimName(Handle &copy, const std::wstring &interimName, CloseErrors errors)
{
    const bool closed = copy.get() == INVALID_HANDLE_VALUE || copy.close();
    const DWORD error = GetLastError();
    if (GetFileAttributesW(interimName.c_str()) != INVALID_FILE_ATTRIBUTES)
        DeleteFileW(interimName.c_str());
    if (!closed && errors == CloseErrors::Reported)
        failWith(error);
}

} // namespace files
