#pragma once

#include <functional>

/// This program's import table, through which its own calls of DLL functions go: a test rewrites
/// entries so that the code it links calls a stand-in, while the DLLs' own tables, Qt's among
/// them, stay as they are. Windows only.
namespace importtable {

/// Calls `visit` for each function that the program imports by name, with its DLL as the table
/// names it ("gdi32.dll") and the entry that holds the function's address.
void forEachImport(const std::function<void(const char *dll, const char *function, void **entry)> &visit);

/// Puts `address` into `entry`, and returns what the entry held.
void *rewrite(void **entry, void *address);

/// While it lives, the program's own calls of a function go to a replacement.
class Replaced
{
public:
    /// `dll` as the table names it; case does not matter.
    Replaced(const char *dll, const char *function, void *replacement);
    Replaced(const Replaced &) = delete;
    Replaced &operator=(const Replaced &) = delete;
    ~Replaced();

    /// No when the program imports no such function, and nothing was replaced.
    [[nodiscard]] bool replaced() const { return m_entry != nullptr; }

private:
    void **m_entry = nullptr;
    void *m_original = nullptr;
};

} // namespace importtable
