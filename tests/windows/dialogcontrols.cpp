// dialogcontrols TITLE: the controls of every visible top-level window captioned exactly TITLE, as
// a player sees them, for the scripts that drive an installer's pages and message boxes with
// xdotool: X sees only the windows' pixels, Windows knows their texts. The windows come from the
// top down; each prints "window ENABLED", then one line a visible control:
// CLASS|CHECKED|ENABLED|X|Y|TEXT, with the centre of the control on the screen, where a click
// lands on it, in UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A control of another program tells its text only when asked by message.
std::wstring textOf(HWND control)
{
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    for (wchar_t &character : text) {
        if (character == L'\r' || character == L'\n' || character == L'|')
            character = L' ';
    }
    return text;
}

// The scripts read UTF-8, whatever the code page of the system's language.
std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size > 0 ? size - 1 : 0));
    return bytes;
}

BOOL CALLBACK printControl(HWND control, LPARAM)
{
    if (!IsWindowVisible(control))
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    RECT rect{};
    GetWindowRect(control, &rect);
    const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED
        && std::wstring(className) == L"Button";
    std::printf("%s|%d|%d|%ld|%ld|%s\n", utf8(className).c_str(), checked ? 1 : 0, IsWindowEnabled(control) ? 1 : 0,
                (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, utf8(textOf(control)).c_str());
    return TRUE;
}

struct Search {
    const wchar_t *title;
    std::vector<HWND> windows;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM searchAddress)
{
    auto *search = reinterpret_cast<Search *>(searchAddress);
    if (IsWindowVisible(window) && textOf(window) == search->title)
        search->windows.push_back(window);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialogcontrols TITLE\n");
        return 2;
    }
    Search search{argv[1], {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.windows) {
        std::printf("window %d\n", IsWindowEnabled(window) ? 1 : 0);
        EnumChildWindows(window, printControl, 0);
    }
    return search.windows.empty() ? 1 : 0;
}
