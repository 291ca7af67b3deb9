#include "desktopplatform.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGlobal>

#include <wayland-client.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// What the compositor offers that decides the platform.
struct Offers
{
    // Its promise to draw the frame of a window that asks for it, which Qt asks for.
    bool serverSideFrames = false;
    // Weston's shell: its X11 window manager gives a tool window no keyboard focus.
    bool westonShell = false;
};

void noteGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    auto &offers = *static_cast<Offers *>(data);
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        offers.serverSideFrames = true;
    else if (std::strcmp(interface, "weston_desktop_shell") == 0)
        offers.westonShell = true;
}

void ignoreRemovedGlobal(void *, wl_registry *, uint32_t)
{
}

Offers offersOf(wl_display *display)
{
    static const wl_registry_listener listener{noteGlobal, ignoreRemovedGlobal};
    Offers offers;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offers);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    return offers;
}

// Beside the program in the build and in the portable folder; once installed, in the editor's own
// folder among the system's libraries.
QStringList titleBarFolders(const QString &programFolder)
{
    return {programFolder + u"/titlebar"_s,
            QDir::cleanPath(programFolder + u'/' + QLatin1StringView(KRV2SGE_INSTALLED_TITLEBAR))};
}

bool holdsTitleBar(const QString &folder)
{
    return QFileInfo(folder + u"/wayland-decoration-client/libkrv2sge-titlebar.so"_s).isFile();
}

// Qt takes X11 itself on an X11 session; and where the Wayland library would only complain that
// it has no runtime folder, Qt finds no compositor either.
bool mayReachACompositor()
{
    return qgetenv("XDG_SESSION_TYPE") != "x11"
           && (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || qgetenv("WAYLAND_DISPLAY").startsWith('/'));
}

} // namespace

// On such a desktop Qt 6.4 frames a window itself; the desktop's window manager frames it as X11
// asks, with a close box only, and as the desktop frames its other windows. Weston, and a desktop
// with neither a frame of its own nor XWayland, keep the window on Wayland, in the editor's own
// title bar (useOwnTitleBar): a window that cannot take the keyboard is worse than a frame unlike
// the desktop's.
void chooseDesktopPlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")
        || !mayReachACompositor())
        return;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return; // no compositor: Qt takes X11 itself
    const Offers offers = offersOf(display);
    wl_display_disconnect(display);
    if (!offers.serverSideFrames && !offers.westonShell)
        qputenv("QT_QPA_PLATFORM", "xcb");
}

TitleBarChoice chooseTitleBar(const char *runningQt, const QString &programFolder, bool playerNamesADecoration)
{
    if (qstrcmp(runningQt, QT_VERSION_STR) != 0)
        return {};
    for (const QString &folder : titleBarFolders(programFolder)) {
        if (holdsTitleBar(folder))
            return {folder, !playerNamesADecoration};
    }
    return {};
}

void useOwnTitleBar()
{
    if (!QGuiApplication::platformName().startsWith(u"wayland"_s))
        return;
    const TitleBarChoice choice = chooseTitleBar(qVersion(), QCoreApplication::applicationDirPath(),
                                                 qEnvironmentVariableIsSet("QT_WAYLAND_DECORATION"));
    if (choice.pluginFolder.isEmpty())
        return;
    QCoreApplication::addLibraryPath(choice.pluginFolder);
    if (choice.namesTheDecoration)
        qputenv("QT_WAYLAND_DECORATION", "krv2sge");
}

} // namespace platform
