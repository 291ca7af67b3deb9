#pragma once

namespace platform {

/// Watches Qt's messages while Qt reaches the desktop for the window, from construction until
/// reached() or destruction. Where Qt can reach no display, the program says so in one line on
/// standard error and ends with status 1, rather than with Qt's fatal error, its advice to
/// reinstall and a core dump; another failure of Qt's platform is one line too, with Qt's words
/// for it. Qt's other messages of that time are passed on once the desktop is reached.
class DesktopReach
{
public:
    DesktopReach();
    ~DesktopReach();
    DesktopReach(const DesktopReach &) = delete;
    DesktopReach &operator=(const DesktopReach &) = delete;

    /// The desktop is reached: Qt's messages go their own way again.
    void reached();

private:
    bool m_watching = true;
};

} // namespace platform
