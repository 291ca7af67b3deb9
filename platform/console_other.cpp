#include "console.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace platform {

// A program here always has its streams: there is nothing to join.
struct ConsoleWriter::Joined
{
};

ConsoleWriter::ConsoleWriter() = default;

ConsoleWriter::~ConsoleWriter() = default;

// Flushed at once, so that a full disk or a closed stream is found while the program can still
// say so; the reason is the C library's, in the player's language.
WrittenLine ConsoleWriter::writeLine(const QString &text, bool isError)
{
    std::FILE *stream = isError ? stderr : stdout;
    const QByteArray line = (text + u'\n').toLocal8Bit();
    const auto size = static_cast<std::size_t>(line.size());
    if (std::fwrite(line.constData(), 1, size, stream) == size && std::fflush(stream) == 0)
        return {};
    const int error = errno;
    std::clearerr(stream);
    return {Printing::Failed, qt_error_string(error)};
}

// /dev/null opened for reading only: a write to it fails as on a closed descriptor.
void occupyClosedStandardStreams()
{
    for (const int descriptor : {0, 1, 2}) {
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            (void)::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
}

} // namespace platform
