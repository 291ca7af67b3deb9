#include "unreadablearguments.h"

namespace app {

// Windows passes the command line in UTF-16, which Qt reads as it is: every name leads to its file.
UnreadableArguments unreadableArguments(int, const char *const *)
{
    return {};
}

} // namespace app
