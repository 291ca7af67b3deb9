#pragma once

/// While it lives, this program's own calls of a function that a DLL exports go to a replacement,
/// so that a test can make a system call fail in the code it links. Windows only: the calls go
/// through the program's import table, which this rewrites.
class ReplacedImport
{
public:
    /// `dll` as the import table names it, such as "gdi32.dll"; case does not matter.
    ReplacedImport(const char *dll, const char *function, void *replacement);
    ReplacedImport(const ReplacedImport &) = delete;
    ReplacedImport &operator=(const ReplacedImport &) = delete;
    ~ReplacedImport();

    /// No when the program imports no such function, and nothing was replaced.
    [[nodiscard]] bool replaced() const { return m_entry != nullptr; }

private:
    void **m_entry = nullptr;
    void *m_original = nullptr;
};
