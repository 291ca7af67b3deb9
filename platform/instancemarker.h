#pragma once

namespace platform {

/// Tells the installer and the uninstaller, for as long as it lives, that the program runs from
/// its folder, so that they replace or remove none of its files while it does. Copies in other
/// folders are told apart. Make one at the program's start.
class InstanceMarker {
public:
    InstanceMarker();
    ~InstanceMarker();
    InstanceMarker(const InstanceMarker &) = delete;
    InstanceMarker &operator=(const InstanceMarker &) = delete;

private:
    void *handle_ = nullptr;
};

} // namespace platform
