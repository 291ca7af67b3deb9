#include "desktopfonts.h"

#include <QFont>
#include <QString>

#include <array>
#include <vector>

#include <windows.h>

namespace platform {

namespace {

// The faces Qt takes the window's and the message boxes' fonts from, as far as the system tells
// them: a font it cannot tell is left out, rather than taken for one with no face.
std::vector<LOGFONTW> desktopFonts()
{
    std::vector<LOGFONTW> fonts;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        fonts = {metrics.lfCaptionFont, metrics.lfSmCaptionFont, metrics.lfMenuFont, metrics.lfStatusFont,
                 metrics.lfMessageFont};
    LOGFONTW dialogFont{};
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(dialogFont), &dialogFont) == sizeof(dialogFont))
        fonts.push_back(dialogFont);
    return fonts;
}

// The face that the screen draws with while `handle` is chosen for it; empty where the system
// cannot tell. A font that is not chosen leaves the screen's own, which is no answer.
QString faceDrawnWith(HFONT handle)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return {};
    std::array<wchar_t, LF_FACESIZE> face{};
    const HGDIOBJ previous = SelectObject(screen, handle);
    if (previous && previous != HGDI_ERROR) {
        if (GetTextFaceW(screen, static_cast<int>(face.size()), face.data()) == 0)
            face.fill(L'\0');
        SelectObject(screen, previous);
    }
    ReleaseDC(nullptr, screen);
    return QString::fromWCharArray(face.data());
}

// The face that the system really draws a font in, as its own dialogs show it; empty where the
// system cannot tell.
QString faceDrawnFor(const LOGFONTW &font)
{
    const HFONT handle = CreateFontIndirectW(&font);
    if (!handle)
        return {};
    const QString drawn = faceDrawnWith(handle);
    DeleteObject(handle);
    return drawn;
}

} // namespace

// Qt turns to a substitute only for a face it does not have, so where the desktop's faces exist
// the window is drawn as Windows draws it.
void useSystemStandInsForDesktopFonts()
{
    for (const LOGFONTW &font : desktopFonts()) {
        const QString face = QString::fromWCharArray(font.lfFaceName);
        const QString drawn = face.isEmpty() ? QString() : faceDrawnFor(font);
        if (!drawn.isEmpty() && drawn.compare(face, Qt::CaseInsensitive) != 0)
            QFont::insertSubstitution(face, drawn);
    }
}

} // namespace platform
