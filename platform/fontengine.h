#pragma once

namespace platform {

/// Under Wine, Qt's Windows font engine leaves some letters out at some sizes (a capital I or a
/// "!" of the message boxes); DirectWrite, which Qt takes for fonts that ask for no hinting, draws
/// them all, in the same faces. There every font of the program asks so; on Windows itself, and
/// elsewhere, nothing changes. Call once the application object is made, before any text is drawn.
void drawEveryLetter();

} // namespace platform
