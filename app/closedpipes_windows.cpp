#include "closedpipes.h"

namespace app {

// Windows has no such signal: a write to a closed pipe fails, and only fails.
void failWritesToClosedPipes()
{
}

} // namespace app
