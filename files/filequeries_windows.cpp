// What stands under a name: an ordinary file, one in sight, or anything at all.

#include "localfilesystem.h"

#include "win32file_windows.h"
#include "win32path.h"

namespace files {

namespace {

// What the system knows of the file or folder on a disk that a name leads to, through links;
// empty where it leads to nothing, to a device, or round in a circle.
std::optional<BY_HANDLE_FILE_INFORMATION> informationOnDisk(const QString &path)
{
    const HANDLE opened = openToLookAt(path);
    if (opened == INVALID_HANDLE_VALUE) {
        if (const DWORD error = GetLastError(); meansNothingThere(error) || error == ERROR_CANT_RESOLVE_FILENAME)
            return std::nullopt;
        failWithLastError();
    }
    const Handle file(opened);
    if (!isOnDisk(file.get()))
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information))
        failWithLastError();
    return information;
}

// The attributes of the ordinary file that a name leads to; empty where it leads to no file at
// all, or to a folder, a device or a stream.
std::optional<DWORD> ordinaryFileAttributes(const QString &path)
{
    // Opened, a device name may fail where there is no console, or a stream may open the file.
    if (namesDeviceOrStream(path))
        return std::nullopt;
    const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOnDisk(path);
    if (!information || (information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return information->dwFileAttributes;
}

// The volume and the index that tell the file a name leads to; empty where it leads to no file on
// a disk.
std::optional<std::pair<DWORD, quint64>> identityOf(const QString &path)
{
    const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOnDisk(path);
    if (!information)
        return std::nullopt;
    return std::pair{information->dwVolumeSerialNumber,
                     (quint64(information->nFileIndexHigh) << 32) | information->nFileIndexLow};
}

} // namespace

bool LocalFileSystem::isSameFile(const QString &path, const QString &otherPath)
{
    const auto file = identityOf(path);
    const auto other = file ? identityOf(otherPath) : std::nullopt;
    return other && *file == *other;
}

bool LocalFileSystem::isOrdinaryFile(const QString &path)
{
    return ordinaryFileAttributes(path).has_value();
}

// Hidden and system files count as absent, as Explorer does not show them either.
bool LocalFileSystem::isOrdinaryFileInSight(const QString &path)
{
    const std::optional<DWORD> attributes = ordinaryFileAttributes(path);
    return attributes && (*attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// Device names such as NUL stand in every folder, where Qt sees nothing; the look opens whatever
// the name stands for without touching it. A stream's name is something too, though no file.
bool LocalFileSystem::existsInAnyForm(const QString &path)
{
    if (namesDeviceOrStream(path))
        return true;
    const HANDLE opened = openToLookAt(path);
    if (opened == INVALID_HANDLE_VALUE)
        return !meansNothingThere(GetLastError());
    CloseHandle(opened);
    return true;
}

} // namespace files
