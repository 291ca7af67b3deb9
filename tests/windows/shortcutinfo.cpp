// shortcutinfo LINK: what Windows reads of a shortcut file, for the installer's test: the program
// it starts, the folder it starts it in and its description, one "name value" a line.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>

namespace {

bool printShortcut(const wchar_t *path)
{
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return false;
    IPersistFile *file = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))
        && SUCCEEDED(file->Load(path, STGM_READ));
    if (read) {
        wchar_t text[MAX_PATH] = {};
        link->GetPath(text, MAX_PATH, nullptr, 0);
        std::printf("target %ls\n", text);
        link->GetWorkingDirectory(text, MAX_PATH);
        std::printf("folder %ls\n", text);
        link->GetDescription(text, MAX_PATH);
        std::printf("description %ls\n", text);
    }
    if (file)
        file->Release();
    link->Release();
    return read;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: shortcutinfo LINK\n");
        return 2;
    }
    CoInitialize(nullptr);
    const bool read = printShortcut(argv[1]);
    CoUninitialize();
    return read ? 0 : 1;
}
