#include "interimcopy_windows.h"

#include "copyname_windows.h"
#include "win32path.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace files {

namespace {

// Marks a file to be deleted once its last handle is closed, or takes the mark off again; the
// system keeps the mark even when the program dies. On a failure GetLastError() says why.
bool markForDeletion(HANDLE file, bool deleteOnClose)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Gives an open file a new name, refusing whatever stands under it. On a failure GetLastError()
// says why, or says nothing, as under Wine, which sets no error when it refuses.
bool renameWithoutReplacing(HANDLE file, const std::wstring &name)
{
    // The name, with its terminating zero, runs on past the end of the structure.
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto *const rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    std::copy_n(name.c_str(), name.size() + 1, rename->FileName);
    SetLastError(ERROR_SUCCESS);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(buffer.size()));
}

} // namespace

InterimCopy::InterimCopy(const QString &target)
    : m_name(win32Path(interimName(target)))
    , m_handle(CreateFileW(m_name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr))
    , m_markedForDeletion(markForDeletion(m_handle.get(), true))
{
}

InterimCopy::~InterimCopy()
{
    if (m_published)
        return;
    if (m_markedForDeletion) {
        closeLeavingNoInterimName(m_handle, m_name, CloseErrors::Ignored);
        return;
    }
    m_handle.closeQuietly();
    // A read-only mark would keep the copy from being deleted.
    SetFileAttributesW(m_name.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(m_name.c_str());
}

CopyOutcome InterimCopy::publishAs(const QString &target, DWORD attributes)
{
    if (!FlushFileBuffers(m_handle.get()))
        failWithLastError();
    const std::wstring name = win32Path(target);
    if (m_markedForDeletion) {
        if (const std::optional<CopyOutcome> outcome = publishMarked(name, attributes))
            return *outcome;
    }
    m_handle.closeReportingErrors();
    if (!SetFileAttributesW(m_name.c_str(), attributes))
        failWithLastError();
    // A move without the replace flag refuses whatever stands under the target's name.
    if (!MoveFileExW(m_name.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH))
        return fileAlreadyThereOrFail(name);
    m_published = true;
    return CopyOutcome::Made;
}

std::optional<CopyOutcome> InterimCopy::publishMarked(const std::wstring &name, DWORD attributes)
{
    if (!setAttributes(m_handle.get(), attributes) || !renameWithoutReplacing(m_handle.get(), name)) {
        const DWORD error = GetLastError();
        if (meansNameTaken(error))
            return fileAlreadyThereOrFail(name);
        if (!markForDeletion(m_handle.get(), false))
            failWithLastError();
        m_markedForDeletion = false;
        return std::nullopt;
    }
    // Until the mark is off, closing the handle deletes the copy under its final name too.
    if (!markForDeletion(m_handle.get(), false))
        failWithLastError();
    m_published = true;
    // The flush writes the copy's new name to the disk, as a move through the cache would not.
    if (!FlushFileBuffers(m_handle.get()))
        failWithLastError();
    m_handle.closeReportingErrors();
    return CopyOutcome::Made;
}

} // namespace files
