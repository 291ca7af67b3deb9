#pragma once

#include "filesystem.h"
#include "win32file_windows.h"

namespace files {

// The way where there are no second names: a copy being made beside its target under an interim
// name, hidden while it is written. It is marked for deletion from the start, so that the system
// removes it even when the editor dies before it is complete; where the file system keeps no such
// mark, the destructor deletes it.
class InterimCopy
{
public:
    explicit InterimCopy(const QString &target);
    InterimCopy(const InterimCopy &) = delete;
    InterimCopy &operator=(const InterimCopy &) = delete;
    ~InterimCopy();

    [[nodiscard]] HANDLE handle() const { return m_handle.get(); }

    // The copy only counts once its bytes are on the disk; CopyFileW would leave them in the cache.
    // It gets its final attributes before its final name, so that the name never stands for a
    // hidden file that the existence query takes for none.
    CopyOutcome publishAs(const QString &target, DWORD attributes);

private:
    // Named while still marked, so that the editor dying at any moment leaves either the complete
    // copy under its final name or nothing. Empty where the system will not give a file marked
    // for deletion its attributes or its name: the mark is then taken off, and the copy is
    // finished as where there are no marks.
    std::optional<CopyOutcome> publishMarked(const std::wstring &name, DWORD attributes);

    std::wstring m_name;
    Handle m_handle;
    bool m_markedForDeletion;
    bool m_published = false;
};

} // namespace files
