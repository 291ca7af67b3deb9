// fileinfo PROGRAM: what Windows itself reads of a program file, for the scripts that check the
// packaged program: the version record's texts, and the settings, supported systems and run level
// of the manifest that the loader takes from the file's resources. Prints one "name value" a line; exits
// 1 if the file has no manifest.
#include <windows.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

const wchar_t *const settings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t *const settings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

void printVersionText(const std::vector<char> &record, const wchar_t *name)
{
    // The texts in US English and UTF-16, the one language of the record.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    void *text = nullptr;
    UINT length = 0;
    const bool found = VerQueryValueW(record.data(), path.c_str(), &text, &length) && length > 0;
    std::printf("%ls %ls\n", name, found ? static_cast<const wchar_t *>(text) : L"");
}

void printVersionTexts(const wchar_t *program)
{
    std::vector<char> record(GetFileVersionInfoSizeW(program, nullptr));
    if (record.empty() || !GetFileVersionInfoW(program, 0, static_cast<DWORD>(record.size()), record.data()))
        return;
    printVersionText(record, L"CompanyName");
    printVersionText(record, L"LegalCopyright");
}

void printSetting(HANDLE context, const wchar_t *nameSpace, const wchar_t *name)
{
    wchar_t value[64] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, nameSpace, name, value, 64, &written))
        value[0] = L'\0';
    std::printf("%ls %ls\n", name, value);
}

// The layout that Windows 10 and later (and Wine) fill in; MinGW's header has an older one without
// the highest version tested.
struct CompatibilityElement
{
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG maxVersionTested;
};
struct CompatibilityInformation
{
    DWORD elementCount;
    CompatibilityElement elements[8];
};

// The rights that the program asks to be started with; "unspecified" where the manifest does not
// say, which Windows' installer detection takes, for a program named like an installer, as asking
// for an administrator's.
void printRunLevel(HANDLE context)
{
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION information{};
    SIZE_T needed = 0;
    if (!QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &information,
                      sizeof(information), &needed))
        return;
    const wchar_t *const levels[] = {L"unspecified", L"asInvoker", L"highestAvailable", L"requireAdministrator"};
    const auto level = static_cast<std::size_t>(information.RunLevel);
    std::printf("runLevel %ls\n", level < std::size(levels) ? levels[level] : L"unknown");
}

// Each system that the manifest names as supported, by its GUID.
void printSupportedSystems(HANDLE context)
{
    CompatibilityInformation information{};
    SIZE_T needed = 0;
    if (!QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, &information,
                      sizeof(information), &needed))
        return;
    for (DWORD i = 0; i < information.elementCount && i < std::size(information.elements); ++i) {
        const CompatibilityElement &element = information.elements[i];
        if (element.type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
            continue;
        wchar_t id[40] = {};
        StringFromGUID2(element.id, id, 40);
        std::printf("supportedOS %ls\n", id);
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fileinfo PROGRAM\n");
        return 2;
    }
    printVersionTexts(argv[1]);

    // The manifest that Windows applies when it starts the program.
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = argv[1];
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE context = CreateActCtxW(&request);
    if (context == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no manifest\n");
        return 1;
    }
    printSetting(context, settings2005, L"dpiAware");
    printSetting(context, settings2016, L"dpiAwareness");
    printSetting(context, settings2016, L"longPathAware");
    printSupportedSystems(context);
    printRunLevel(context);
    ReleaseActCtx(context);
    return 0;
}
