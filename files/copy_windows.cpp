// The backup's copy: made under an interim name and given its final one by a second name where
// the file system keeps them, else by a rename or a move.

#include "localfilesystem.h"

#include "interimcopy_windows.h"

namespace files {

namespace {

void copyContents(HANDLE from, HANDLE to)
{
    char buffer[64 * 1024];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &count, nullptr))
            failWithLastError();
        if (count == 0)
            return;
        DWORD written = 0;
        if (!WriteFile(to, buffer, count, &written, nullptr))
            failWithLastError();
        if (written != count)
            failWith(ERROR_DISK_FULL);
    }
}

} // namespace

CopyOutcome LocalFileSystem::copy(const QString &source, const QString &target)
{
    const Handle from = openOrdinaryFile(source, GENERIC_READ);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(from.get(), &information))
        failWithLastError();
    // The backup keeps the save's read-only mark, as the Linux copy keeps its mode.
    const DWORD attributes = FILE_ATTRIBUTE_ARCHIVE | (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    {
        InterimCopy copy(target, InterimCopy::Naming::SecondName);
        copyContents(from.get(), copy.handle());
        if (const std::optional<CopyOutcome> outcome = copy.publishAs(target, attributes))
            return *outcome;
    }
    // Made again from the start the other way, the first copy being gone with its handle.
    if (!SetFilePointerEx(from.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        failWithLastError();
    InterimCopy copy(target, InterimCopy::Naming::Rename);
    copyContents(from.get(), copy.handle());
    return copy.publishAs(target, attributes).value();
}

} // namespace files
