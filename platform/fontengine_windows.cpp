#include "fontengine.h"

#include <QApplication>
#include <QFont>

#include <utility>
#include <vector>

#include <windows.h>

namespace platform {

namespace {

// Wine's own ntdll tells its version; Windows' has no such export.
bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The classes whose fonts Qt takes from the desktop on Windows rather than from the program's own.
constexpr const char *desktopFontClasses[] = {"QMenu",      "QMenuBar",    "QMessageBox",
                                             "QTipLabel",  "QStatusBar",  "QMdiSubWindowTitleBar",
                                             "QDockWidgetTitle", "QAbstractItemView", "QSmallFont",
                                             "QMiniFont"};

QFont unhinted(QFont font)
{
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

// The fonts a widget sets for itself take the hinting of the application's font, which they leave
// open; a class's font from the desktop has to be told on its own.
void drawEveryLetter()
{
    if (!runsUnderWine())
        return;
    std::vector<std::pair<const char *, QFont>> classFonts;
    for (const char *className : desktopFontClasses)
        classFonts.emplace_back(className, unhinted(QApplication::font(className)));
    // Setting the application's font empties the table of the classes' fonts: they go in after it.
    QApplication::setFont(unhinted(QApplication::font()));
    for (const auto &[className, font] : classFonts)
        QApplication::setFont(font, className);
}

} // namespace platform
