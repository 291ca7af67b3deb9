#include "interimcopy_windows.h"

#include "copyname_windows.h"
#include "win32path.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <winternl.h>

namespace files {

namespace {

// A copy that is to take a second name is deleted as its handle closes, which it cannot unlearn;
// one that is to be renamed is marked for deletion once made, a mark that can be taken off again.
DWORD creationFlags(InterimCopy::Naming naming)
{
    const DWORD hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
    return naming == InterimCopy::Naming::SecondName ? hidden | FILE_FLAG_DELETE_ON_CLOSE : hidden;
}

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

// Gives an open file a second name, refusing whatever stands under it. On a failure GetLastError()
// says why. Win32 has no call that links through a handle: NT's own takes the name in NT's form.
bool linkWithoutReplacing(HANDLE file, const std::wstring &name)
{
    UNICODE_STRING ntName{};
    if (!RtlDosPathNameToNtPathName_U(name.c_str(), &ntName, nullptr, nullptr)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // The name runs on past the end of the structure.
    std::vector<std::byte> buffer(sizeof(FILE_LINK_INFORMATION) + ntName.Length);
    auto *const link = reinterpret_cast<FILE_LINK_INFORMATION *>(buffer.data());
    link->ReplaceIfExists = FALSE;
    link->RootDirectory = nullptr;
    link->FileNameLength = ntName.Length;
    std::copy_n(ntName.Buffer, ntName.Length / sizeof(wchar_t), link->FileName);
    RtlFreeUnicodeString(&ntName);
    IO_STATUS_BLOCK status{};
    const NTSTATUS result =
        NtSetInformationFile(file, &status, link, ULONG(buffer.size()), FileLinkInformation);
    if (result < 0)
        SetLastError(RtlNtStatusToDosError(result));
    return result >= 0;
}

} // namespace

InterimCopy::InterimCopy(const QString &target, Naming naming)
    : m_naming(naming)
    , m_interimName(win32Path(interimName(target)))
    , m_handle(CreateFileW(m_interimName.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           creationFlags(naming), nullptr))
    , m_deletedOnClose(naming == Naming::SecondName || markForDeletion(m_handle.get(), true))
{
}

// A copy given up, for a failure or for the other way, leaves nothing.
InterimCopy::~InterimCopy()
{
    if (m_published)
        return;
    if (m_deletedOnClose) {
        closeLeavingNoInterimName(m_handle, m_interimName, CloseErrors::Ignored);
        return;
    }
    m_handle.closeQuietly();
    // A read-only mark would keep the copy from being deleted.
    SetFileAttributesW(m_interimName.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(m_interimName.c_str());
}

std::optional<CopyOutcome> InterimCopy::publishAs(const QString &target, DWORD attributes)
{
    if (!FlushFileBuffers(m_handle.get()))
        failWithLastError();
    const std::wstring name = win32Path(target);
    if (m_naming == Naming::SecondName)
        return publishLinked(name, attributes);
    if (m_deletedOnClose) {
        if (const std::optional<CopyOutcome> outcome = publishMarked(name, attributes))
            return outcome;
    }
    return publishMoved(name, attributes);
}

std::optional<CopyOutcome> InterimCopy::publishLinked(const std::wstring &name, DWORD attributes)
{
    // Windows may refuse to delete a read-only file, so the read-only mark comes only once the
    // interim name is gone; a copy that dies before then is complete all the same.
    const DWORD readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (!setAttributes(m_handle.get(), attributes & ~readOnly) || !linkWithoutReplacing(m_handle.get(), name)) {
        if (meansNameTaken(GetLastError()))
            return fileAlreadyThereOrFail(name);
        return std::nullopt;
    }
    // The flush writes the new name to the disk; the close takes the interim one away.
    if (!FlushFileBuffers(m_handle.get()))
        failWithLastError();
    m_published = true;
    closeLeavingNoInterimName(m_handle, m_interimName, CloseErrors::Reported);
    if (readOnly && !SetFileAttributesW(name.c_str(), attributes))
        failWithLastError();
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
        m_deletedOnClose = false;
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

CopyOutcome InterimCopy::publishMoved(const std::wstring &name, DWORD attributes)
{
    m_handle.closeReportingErrors();
    if (!SetFileAttributesW(m_interimName.c_str(), attributes))
        failWithLastError();
    // A move without the replace flag refuses whatever stands under the target's name.
    if (!MoveFileExW(m_interimName.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH))
        return fileAlreadyThereOrFail(name);
    m_published = true;
    return CopyOutcome::Made;
}

} // namespace files
