#include "instancemarker.h"

namespace platform {

// Only the Windows installer asks: a package manager replaces a running program's files safely.
void markRunningFromProgramFolder() {}

} // namespace platform
