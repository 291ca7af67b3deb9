#include "wildcards.h"

namespace app {

// The shell has matched the wildcards already; a name that still holds one is a file's own name.
QStringList savesNamedBy(const QString &name)
{
    return {name};
}

} // namespace app
