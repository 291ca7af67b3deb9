#pragma once

#include <QString>

namespace platform {

/// Chooses the Qt platform before the application reaches the desktop. A Wayland desktop that
/// does not frame its windows itself (GNOME's) gets an X11 window through its XWayland, framed by
/// its own window manager; elsewhere Qt's own choice stands, and a platform that the player names
/// in QT_QPA_PLATFORM or with -platform always does.
void chooseDesktopPlatform();

/// Where Qt frames the window itself on a Wayland desktop (weston), it frames it with the
/// editor's own title bar: the caption's start readable, and only the buttons the window asks
/// for. Call once the application object is made, before the first window is shown.
void useOwnTitleBar();

/// How the editor's title bar is taken: the folder added to Qt's plugin folders (empty where Qt's
/// own frame stays), and whether QT_WAYLAND_DECORATION is to name it.
struct TitleBarChoice
{
    QString pluginFolder;
    bool namesTheDecoration = false;
    friend bool operator==(const TitleBarChoice &, const TitleBarChoice &) = default;
};

/// The plugin is built against Qt's private classes, which may change with any version of Qt: it
/// is taken only by the Qt it was built with, from the first of the program's folders that holds
/// it. A decoration that the player names stands. Where Wayland is.
[[nodiscard]] TitleBarChoice chooseTitleBar(const char *runningQt, const QString &programFolder,
                                            bool playerNamesADecoration);

} // namespace platform
