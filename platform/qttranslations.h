#pragma once

#include <QString>

namespace platform {

/// Qt's own texts in the window (the buttons of its message boxes, the menu of its text boxes,
/// Qt's open-file dialog) in the system's language, as the system's own controls speak it; the
/// editor's own texts stay as they are. Call once the application object is made.
void speakTheSystemsLanguage();

/// The folder of Qt's translations: Debian's beside its Qt, or the one that the program carries.
[[nodiscard]] QString qtTranslationsFolder();

} // namespace platform
