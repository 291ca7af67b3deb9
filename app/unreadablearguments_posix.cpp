#include "unreadablearguments.h"

#include "namebytes.h"

#include <QByteArray>

namespace app {

// A name copied from an older system may be in its own encoding, Latin-1 say, which the system
// passes on byte for byte.
UnreadableArguments unreadableArguments(int argc, const char *const *argv)
{
    UnreadableArguments unreadable;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (const std::optional<QString> shown = files::shownIfNotUtf8(bytes))
            unreadable.insert(QString::fromLocal8Bit(bytes), *shown);
    }
    return unreadable;
}

} // namespace app
