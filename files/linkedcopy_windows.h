#pragma once

#include "filesystem.h"
#include "win32file_windows.h"

namespace files {

// A copy being made beside its target under an interim name, hidden while it is written, which the
// system deletes when its handle closes, even when the editor dies: the contents stay only under a
// second name, the final one, given through the handle once they are complete.
class LinkedCopy
{
public:
    explicit LinkedCopy(const QString &target);
    LinkedCopy(const LinkedCopy &) = delete;
    LinkedCopy &operator=(const LinkedCopy &) = delete;
    ~LinkedCopy();

    [[nodiscard]] HANDLE handle() const { return m_handle.get(); }

    // As InterimCopy::publishAs(); empty where the file system keeps no second name for a file
    // (FAT) or will not give this one its attributes or the name.
    std::optional<CopyOutcome> publishAs(const QString &target, DWORD attributes);

private:
    std::wstring m_interimName;
    Handle m_handle;
};

} // namespace files
