#pragma once

#include "filesystem.h"
#include "resourcefields.h"

#include <QString>

#include <functional>

namespace savefile {

/// What the file operations use of the editor window: the player number box, the three value
/// boxes and the path of the open save file.
class FieldWindow
{
public:
    [[nodiscard]] virtual QString playerText() const = 0;
    [[nodiscard]] virtual QString valueText(Resource resource) const = 0;
    virtual void setValueText(Resource resource, const QString &text) = 0;
    [[nodiscard]] virtual QString openFilePath() const = 0;

protected:
    ~FieldWindow() = default;
};

/// Reads and writes the current player's gold, wood and oil, one byte at a time.
/// Nothing is kept between calls: each opens the file at its start and closes it at its end.
class SaveFileAccess
{
public:
    using TraceObserver = std::function<void(const QString &)>;

    SaveFileAccess(FileSystem &fileSystem, FieldWindow &window);

    /// Sets each value box as soon as its field has been read. Throws Failure.
    void ReadFile(const QString &filename);
    /// Stores the three boxes' amounts, then refills the boxes from the open save file.
    /// The amounts must already lie within their limits. Throws Failure; where a write fails, the
    /// bytes it had changed are first put back as they were.
    void RWriteFile(const QString &filename);
    /// The trace hook: every byte touched is reported here and dropped.
    void Dbg(const QString &msg);

    /// Lets a test watch the trace.
    void setTraceObserver(TraceObserver observer);

private:
    FileSystem &m_fileSystem;
    FieldWindow &m_window;
    TraceObserver m_traceObserver;
};

} // namespace savefile
