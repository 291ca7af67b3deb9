// The save opened for access to its bytes, each run of them read or written at its own offset.

#include "localfilesystem.h"

#include "win32file_windows.h"

namespace files {

namespace {

class WindowsOpenFile final : public OpenFile
{
public:
    explicit WindowsOpenFile(Handle handle)
        : m_handle(std::move(handle))
    {
    }

    // Past the end ReadFile reads nothing, or reports the end, and leaves the zeros in place.
    QByteArray readAt(qint64 offset, qsizetype length) override
    {
        QByteArray bytes(length, '\0');
        DWORD count = 0;
        OVERLAPPED position = overlappedAt(quint64(offset));
        if (!ReadFile(m_handle.get(), bytes.data(), DWORD(length), &count, &position)
            && GetLastError() != ERROR_HANDLE_EOF)
            failWithLastError();
        return bytes;
    }

    // One call, so that a kill or a reader finds the bytes either all old or all new.
    void writeAt(qint64 offset, const QByteArray &bytes) override
    {
        m_changed = true;
        DWORD count = 0;
        OVERLAPPED position = overlappedAt(quint64(offset));
        if (!WriteFile(m_handle.get(), bytes.constData(), DWORD(bytes.size()), &count, &position))
            failWithLastError();
        if (count != DWORD(bytes.size()))
            failWith(ERROR_DISK_FULL);
    }

    qint64 size() override
    {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(m_handle.get(), &size))
            failWithLastError();
        return size.QuadPart;
    }

    void resize(qint64 length) override
    {
        m_changed = true;
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = length;
        if (!SetFileInformationByHandle(m_handle.get(), FileEndOfFileInfo, &end, sizeof end))
            failWithLastError();
    }

    void close() override
    {
        // The save only counts once its bytes are on the disk, not merely in the cache; a handle
        // that changed nothing has nothing to wait for.
        if (m_changed && !FlushFileBuffers(m_handle.get()))
            failWithLastError();
        m_handle.closeReportingErrors();
    }

private:
    Handle m_handle;
    bool m_changed = false;
};

} // namespace

std::unique_ptr<OpenFile> LocalFileSystem::openForReading(const QString &path)
{
    return std::make_unique<WindowsOpenFile>(openOrdinaryFile(path, GENERIC_READ));
}

std::unique_ptr<OpenFile> LocalFileSystem::openForWriting(const QString &path)
{
    return std::make_unique<WindowsOpenFile>(openOrdinaryFile(path, GENERIC_READ | GENERIC_WRITE));
}

} // namespace files
