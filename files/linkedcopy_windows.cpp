#include "linkedcopy_windows.h"

#include "copyname_windows.h"
#include "win32path.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <winternl.h>

namespace files {

namespace {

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

LinkedCopy::LinkedCopy(const QString &target)
    : m_interimName(win32Path(interimName(target)))
    , m_handle(CreateFileW(m_interimName.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr))
{
}

// A copy given up, for a failure or for the other way, leaves nothing.
LinkedCopy::~LinkedCopy()
{
    if (m_handle.get() != INVALID_HANDLE_VALUE)
        closeLeavingNoInterimName(m_handle, m_interimName, CloseErrors::Ignored);
}

std::optional<CopyOutcome> LinkedCopy::publishAs(const QString &target, DWORD attributes)
{
    if (!FlushFileBuffers(m_handle.get()))
        failWithLastError();
    const std::wstring name = win32Path(target);
    // Windows may refuse to delete a read-only file, so the read-only mark comes only once the
    // interim name is gone; a copy that dies before then is complete all the same.
    const DWORD readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (!setAttributes(m_handle.get(), attributes & ~readOnly) || !linkWithoutReplacing(m_handle.get(), name)) {
        const DWORD error = GetLastError();
        if (meansNameTaken(error))
            return fileAlreadyThereOrFail(name);
        return std::nullopt;
    }
    // The flush writes the new name to the disk; the close takes the interim one away.
    if (!FlushFileBuffers(m_handle.get()))
        failWithLastError();
    closeLeavingNoInterimName(m_handle, m_interimName, CloseErrors::Reported);
    if (readOnly && !SetFileAttributesW(name.c_str(), attributes))
        failWithLastError();
    return CopyOutcome::Made;
}

} // namespace files
