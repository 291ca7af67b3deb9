#pragma once

#include "filesystem.h"
#include "win32file_windows.h"

#include <optional>
#include <string>

namespace files {

// The backup's copy, made beside its target under an interim name, hidden while it is written, and
// given its final name only once it is complete. Until then the system removes it even when the
// editor dies, where the file system keeps what that takes: a kill leaves the complete copy under
// its final name, or nothing.
class InterimCopy
{
public:
    // How the copy gets its final name; each serves file systems that the one before does not.
    enum class Naming {
        // A second name, given through the handle; the interim one goes as the handle closes, the
        // copy having been made to be deleted then. Not on file systems without second names (FAT).
        SecondName,
        // A rename through the handle while the copy is marked for deletion, the mark taken off once
        // it is named. Where the system keeps no such mark or will not rename a marked file, a move
        // once it is closed: a kill before then leaves the hidden copy, which the destructor deletes.
        Rename,
    };

    InterimCopy(const QString &target, Naming naming);
    InterimCopy(const InterimCopy &) = delete;
    InterimCopy &operator=(const InterimCopy &) = delete;
    ~InterimCopy();

    [[nodiscard]] HANDLE handle() const { return m_handle.get(); }

    // The copy only counts once its bytes are on the disk; CopyFileW would leave them in the cache.
    // It gets its final attributes before its final name, so that the name never stands for a
    // hidden file that the existence query takes for none. Empty where a second name cannot be
    // given here: the copy, given up, then leaves nothing. A rename always names the copy.
    std::optional<CopyOutcome> publishAs(const QString &target, DWORD attributes);

private:
    std::optional<CopyOutcome> publishLinked(const std::wstring &name, DWORD attributes);
    // Named while still marked, so that the editor dying at any moment leaves either the complete
    // copy under its final name or nothing. Empty where the system will not give a file marked
    // for deletion its attributes or its name: the mark is then taken off, and the copy is
    // moved as where there are no marks.
    std::optional<CopyOutcome> publishMarked(const std::wstring &name, DWORD attributes);
    CopyOutcome publishMoved(const std::wstring &name, DWORD attributes);

    Naming m_naming;
    std::wstring m_interimName;
    Handle m_handle;
    // The system deletes the copy as its last handle closes.
    bool m_deletedOnClose;
    bool m_published = false;
};

} // namespace files
