/*
 * Walks the import table of the running executable in memory and swaps the function addresses in
 * it. forEachImport() finds the entries, rewrite() changes one of them, and Replaced joins the two
 * for the length of a scope. Replacements of the same function must end in reverse order, since
 * each one puts back the address that it found.
 */
#include "importtable.h"

#include <QtGlobal>

#include <cstring>

#include <windows.h>

namespace importtable {

void forEachImport(const std::function<void(const char *dll, const char *function, void **entry)> &visit)
{
    auto *const base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    // The module handle is the address the program is loaded at, and the offsets in its headers
    // and tables count from there.
    const auto *const headers =
        reinterpret_cast<const IMAGE_NT_HEADERS *>(base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        const auto *const dll = reinterpret_cast<const char *>(base + library->Name);
        // Two parallel arrays: the loader overwrites the second with addresses, so the names can
        // be read only from the first, and both must advance together.
        const auto *byName = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + library->OriginalFirstThunk);
        auto *slot = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->FirstThunk);
        for (; byName->u1.AddressOfData != 0; ++byName, ++slot) {
            // An import by ordinal has no name to read; the loop's own step still moves both
            // pointers past it.
            if (IMAGE_SNAP_BY_ORDINAL(byName->u1.Ordinal))
                continue;
            const auto *import = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + byName->u1.AddressOfData);
            visit(dll, reinterpret_cast<const char *>(import->Name), reinterpret_cast<void **>(&slot->u1.Function));
        }
    }
}

void *rewrite(void **entry, void *address)
{
    DWORD protection = 0;
    // The page may be read-only, and writing to it without this would crash the program.
    if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection))
        qFatal("The import table cannot be written: error %lu", GetLastError());
    void *const held = *entry;
    *entry = address;
    // The old protection is put back; the call needs somewhere to store the previous one, so the
    // variable serves twice.
    VirtualProtect(entry, sizeof *entry, protection, &protection);
    return held;
}

Replaced::Replaced(const char *dll, const char *function, void *replacement)
{
    forEachImport([&](const char *importedFrom, const char *imported, void **entry) {
        // The walk cannot be stopped early, so the null check keeps the first match. Function
        // names are compared with case, as exports are.
        if (!m_entry && _stricmp(importedFrom, dll) == 0 && std::strcmp(imported, function) == 0)
            m_entry = entry;
    });
    if (m_entry)
        m_original = rewrite(m_entry, replacement);
}

Replaced::~Replaced()
{
    if (m_entry)
        rewrite(m_entry, m_original);
}

} // namespace importtable
