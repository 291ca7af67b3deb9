#pragma once

#include <QList>

namespace app {

/// One of the options that Qt itself takes from the command line of every Qt Widgets program, as
/// -name or --name; one with a value takes the next argument, or the text after -name=.
struct QtOption
{
    const char *name;
    bool takesValue;
};

/// Qt 6's options on this system: QCoreApplication's, QGuiApplication's and QApplication's, and
/// those of the desktop's platform plugin.
[[nodiscard]] QList<QtOption> qtOptions();

/// Those of the desktop's platform plugin alone: one source file for each system.
[[nodiscard]] QList<QtOption> desktopPlatformOptions();

} // namespace app
