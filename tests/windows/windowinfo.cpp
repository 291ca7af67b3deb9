// windowinfo TITLE: what Windows itself knows of the top-level window with that exact caption, for
// the scripts that check the editor from outside, as xwininfo does on X11. Under Wine the X server
// sees only a tool window's outer frame, since Wine draws its caption bar itself; the client area
// and the frame's styles are known to Windows alone. Prints one "name value" a line; exits 1 if no
// such window exists.
#include <windows.h>

#include <cstdio>

namespace {

const char *yesNo(bool value)
{
    return value ? "yes" : "no";
}

// The face that the system really draws its message boxes' text in: where the desktop's face is
// missing, as in a Wine prefix without the Windows fonts, a stand-in that Wine's own dialogs use.
void printMessageFace()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    std::printf("message-face %ls\n", face);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: windowinfo TITLE\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) {
        std::fprintf(stderr, "no window of that title\n");
        return 1;
    }
    RECT client{};
    RECT frame{};
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);

    std::printf("client %ldx%ld\n", client.right - client.left, client.bottom - client.top);
    std::printf("frame %ldx%ld\n", frame.right - frame.left, frame.bottom - frame.top);
    std::printf("dpi %d\n", dpi);
    std::printf("tool-window %s\n", yesNo((exStyle & WS_EX_TOOLWINDOW) != 0));
    // Windows gives a button to a window that asks for one, and to an unowned one that is no tool window.
    const bool taskbarButton = (exStyle & WS_EX_APPWINDOW) != 0
        || ((exStyle & WS_EX_TOOLWINDOW) == 0 && GetWindow(window, GW_OWNER) == nullptr);
    std::printf("taskbar-button %s\n", yesNo(taskbarButton));
    std::printf("close-box %s\n", yesNo((style & WS_SYSMENU) != 0));
    std::printf("minimize-box %s\n", yesNo((style & WS_MINIMIZEBOX) != 0));
    std::printf("maximize-box %s\n", yesNo((style & WS_MAXIMIZEBOX) != 0));
    std::printf("sizing-frame %s\n", yesNo((style & WS_THICKFRAME) != 0));
    printMessageFace();
    return 0;
}
