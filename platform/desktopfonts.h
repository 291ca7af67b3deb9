#pragma once

namespace platform {

/// Where the system draws a desktop font's face with a stand-in (a Wine prefix without the
/// Windows fonts), lets Qt draw it with the same stand-in instead of a fallback of its own.
/// Call once, after the application object is made and before any text is measured.
void useSystemStandInsForDesktopFonts();

} // namespace platform
