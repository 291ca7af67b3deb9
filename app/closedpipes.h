#pragma once

namespace app {

/// Has a write to a pipe whose reader has gone fail as any failed write fails, where the system
/// would end the program at once, untold, as after a change that landed: one source file for each
/// system.
void failWritesToClosedPipes();

} // namespace app
