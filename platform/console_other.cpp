#include "console.h"

#include <cstdio>

namespace platform {

// Players here ask for help or the version in a terminal; the launcher passes a file only.
bool printToConsole(const QString &text, bool isError)
{
    return std::fputs((text + u'\n').toLocal8Bit().constData(), isError ? stderr : stdout) >= 0;
}

} // namespace platform
