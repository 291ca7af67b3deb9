#include "closedpipes.h"

#include <csignal>

namespace app {

// SIGPIPE ignored, the write answers EPIPE, which the printing tells as it tells a full disk.
void failWritesToClosedPipes()
{
    (void)std::signal(SIGPIPE, SIG_IGN);
}

} // namespace app
