/*
 * Finds one function's entry in the running program's import table and keeps a replacement address
 * there for the lifetime of a ReplacedImport. The constructor looks the entry up, saves its
 * address and overwrites it; the destructor writes the saved address back. Objects that replace
 * the same function must be destroyed in reverse order, or a replacement's address is left behind.
 */
#include "replacedimport.h"

#include <cstring>

#include <windows.h>

namespace {

// The entry of this program's import table through which its calls of `function` go; null where
// it imports no such function by name.
void **importEntry(const char *dll, const char *function)
{
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        // DLL names are compared without case, function names below with it.
        if (_stricmp(reinterpret_cast<const char *>(base + module->Name), dll) != 0)
            continue;
        // Names and addresses lie in two arrays of the same order, so the index of the matching
        // name is that of the entry to return.
        const auto *name = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + module->OriginalFirstThunk);
        auto *entry = reinterpret_cast<IMAGE_THUNK_DATA *>(base + module->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++entry) {
            // Such an import carries a number where others have the offset of a name, so following
            // it would read a wrong address.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) == 0)
                return reinterpret_cast<void **>(&entry->u1.Function);
        }
    }
    return nullptr;
}

void write(void **entry, void *address)
{
    DWORD protection = 0;
    // Import entries may lie in read-only memory, so the page is opened for the write and its
    // former protection restored after it.
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
    *entry = address;
    VirtualProtect(entry, sizeof *entry, protection, &protection);
}

} // namespace

ReplacedImport::ReplacedImport(const char *dll, const char *function, void *replacement)
    : m_entry(importEntry(dll, function))
{
    if (!m_entry)
        return;
    // Must be read before the write, as the destructor has no other source for the real address.
    m_original = *m_entry;
    write(m_entry, replacement);
}

ReplacedImport::~ReplacedImport()
{
    if (m_entry)
        write(m_entry, m_original);
}
