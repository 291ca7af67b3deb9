#include "desktopfonts.h"

#include <QFont>
#include <QString>

#include <array>

#include <windows.h>

namespace platform {

namespace {

// The faces Qt takes the window's and the message boxes' fonts from.
std::array<LOGFONTW, 6> desktopFonts()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW dialogFont{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(dialogFont), &dialogFont);
    return {metrics.lfCaptionFont, metrics.lfSmCaptionFont, metrics.lfMenuFont,
            metrics.lfStatusFont,  metrics.lfMessageFont,   dialogFont};
}

// The face that the system really draws a font in, as its own dialogs show it.
QString faceDrawnFor(const LOGFONTW &font)
{
    HDC screen = GetDC(nullptr);
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ previous = SelectObject(screen, handle);
    std::array<wchar_t, LF_FACESIZE> face{};
    GetTextFaceW(screen, static_cast<int>(face.size()), face.data());
    SelectObject(screen, previous);
    DeleteObject(handle);
    ReleaseDC(nullptr, screen);
    return QString::fromWCharArray(face.data());
}

} // namespace

// Qt turns to a substitute only for a face it does not have, so where the desktop's faces exist
// the window is drawn as Windows draws it.
void useSystemStandInsForDesktopFonts()
{
    for (const LOGFONTW &font : desktopFonts()) {
        const QString face = QString::fromWCharArray(font.lfFaceName);
        const QString drawn = faceDrawnFor(font);
        if (!drawn.isEmpty() && drawn.compare(face, Qt::CaseInsensitive) != 0)
            QFont::insertSubstitution(face, drawn);
    }
}

} // namespace platform
