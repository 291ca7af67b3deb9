#pragma once

namespace platform {

/// Tells the installer and the uninstaller, until the program ends, that it runs from its folder,
/// so that they replace or remove none of its files meanwhile. Copies in other folders are told
/// apart. Call once, at the program's start.
void markRunningFromProgramFolder();

} // namespace platform
