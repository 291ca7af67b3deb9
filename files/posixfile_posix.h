#pragma once

// What the POSIX file code shares: the failures, the descriptor, and opening an ordinary file.

#include <QByteArray>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

#include <utility>

namespace files {

[[noreturn]] void failWith(int error);
[[noreturn]] void failWithErrno();

[[nodiscard]] QByteArray nativePath(const QString &path);

// Owns a file descriptor; closes it quietly on the paths that end in a failure.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
        if (m_fd < 0)
            failWithErrno();
    }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] int get() const { return m_fd; }

    void closeReportingErrors();

private:
    int m_fd;
};

// A file system that cannot flush says EINVAL; there is nothing more to wait for there.
void flushToDisk(int fd);

struct OpenedFile
{
    Descriptor fd;
    mode_t mode;
};

// An ordinary file opened with `flags`; a folder, a device or the like is a failure.
[[nodiscard]] OpenedFile openOrdinaryFile(const QString &path, int flags);

} // namespace files
