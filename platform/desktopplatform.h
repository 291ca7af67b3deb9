#pragma once

namespace platform {

/// Chooses the Qt platform before the application reaches the desktop. A Wayland desktop that
/// does not frame its windows itself (GNOME's) gets an X11 window through its XWayland, framed by
/// its own window manager; elsewhere Qt's own choice stands, and a platform that the player names
/// in QT_QPA_PLATFORM or with -platform always does.
void chooseDesktopPlatform();

} // namespace platform
