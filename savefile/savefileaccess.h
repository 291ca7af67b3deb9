#pragma once

#include "filesystem.h"
#include "resourcefields.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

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

/// The player that a player number box's text names. Throws Failure unless it is 1 to 8.
[[nodiscard]] int playerNumber(const QString &text);

/// Reads and writes the current player's gold, wood and oil, each amount's four bytes in one call.
/// Nothing is kept between calls: each opens the file at its start and closes it at its end.
class SaveFileAccess
{
public:
    using TraceObserver = std::function<void(const QString &)>;
    /// Amounts in the order gold, wood, oil, as typed; a field given none keeps its bytes.
    using Amounts = std::array<std::optional<QString>, resourceFields.size()>;

    SaveFileAccess(files::FileSystem &fileSystem, FieldWindow &window);

    /// Sets each value box as soon as its field has been read. Throws Failure.
    void ReadFile(const QString &filename);
    /// Stores the three boxes' amounts, then refills the boxes from the open save file.
    /// The amounts must already lie within their limits. Throws Failure; where a write fails, the
    /// amounts it had changed are first put back as they were.
    void RWriteFile(const QString &filename);
    /// Stores the current player's given amounts, and only those, with no refill. The amounts must
    /// already lie within their limits. Throws Failure; where a write fails, the amounts it had
    /// changed are first put back as they were, and the length too where it had lengthened the file.
    void writeAmounts(const QString &filename, const Amounts &amounts);
    /// The trace hook: every amount read (its digit text) and written (its position counted from 1,
    /// " -- " and its digit text) is reported here and dropped.
    void Dbg(const QString &msg);

    /// Lets a test watch the trace.
    void setTraceObserver(TraceObserver observer);

private:
    files::FileSystem &m_fileSystem;
    FieldWindow &m_window;
    TraceObserver m_traceObserver;
};

} // namespace savefile
