// The save opened for byte access, each byte read or written at its own offset.

#include "localfilesystem.h"

#include "win32file_windows.h"

namespace files {

namespace {

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED position{};
    position.Offset = DWORD(quint64(offset) & 0xFFFFFFFFU);
    position.OffsetHigh = DWORD(quint64(offset) >> 32);
    return position;
}

class WindowsOpenFile final : public OpenFile
{
public:
    explicit WindowsOpenFile(Handle handle)
        : m_handle(std::move(handle))
    {
    }

    void seek(qint64 offset) override { m_offset = offset; }

    // Past the end ReadFile reads nothing, or reports the end, and leaves the 0 in place.
    quint8 readByte() override
    {
        quint8 value = 0;
        DWORD count = 0;
        OVERLAPPED position = at(m_offset);
        if (!ReadFile(m_handle.get(), &value, 1, &count, &position) && GetLastError() != ERROR_HANDLE_EOF)
            failWithLastError();
        return value;
    }

    void writeByte(quint8 value) override
    {
        m_changed = true;
        DWORD count = 0;
        OVERLAPPED position = at(m_offset);
        if (!WriteFile(m_handle.get(), &value, 1, &count, &position))
            failWithLastError();
        if (count != 1)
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
    qint64 m_offset = 0;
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
