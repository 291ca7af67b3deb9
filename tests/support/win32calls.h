#pragma once

#include <QProcess>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

/// The Win32 file calls that the test program's own code makes, the file layer's among them,
/// watched through the program's import table: a test counts them, fails any one of them or ends
/// the process just before it, while the file layer runs as it is shipped. Windows only.
namespace win32calls {

/// While it lives, every Win32 file call of this program's own code is counted, from 1, and named.
/// One watch at a time; the test's own file calls count too, so a test makes none while it watches.
class CallWatch
{
public:
    CallWatch();
    CallWatch(const CallWatch &) = delete;
    CallWatch &operator=(const CallWatch &) = delete;
    ~CallWatch();

    /// Call number `callNumber` is not made: it fails as Win32 reports a failure, with `error`
    /// for GetLastError(). Several calls may fail so, as a second failure in putting a first right.
    void failCall(int callNumber, int error);
    /// Every call named `name` fails so, as on a file system that refuses it; calls of several
    /// names may fail so.
    void failEveryCall(const QString &name, int error);
    /// The system keeps every name that it was to delete as a handle closes, as Wine does when its
    /// own removal of the file fails: files are made without FILE_FLAG_DELETE_ON_CLOSE, and a
    /// mark for deletion is set as none.
    void keepNamesAsHandlesClose() { m_keepingNames = true; }
    [[nodiscard]] bool keepsNamesAsHandlesClose() const { return m_keepingNames; }
    /// The process ends just before call number `callNumber`, as when it is killed: no exit
    /// handler runs, and the system closes whatever the process held.
    void endProcessBefore(int callNumber);

    /// `look` runs just before each watched call, its own Win32 calls unwatched: a test sees the
    /// files as they are between any two calls of the code it watches.
    void lookBeforeEachCall(std::function<void()> look) { m_look = std::move(look); }

    /// The names of the calls so far, in order: "CreateFileW", "ReadFile", ... and, for a call
    /// that sets information of one kind or another, the kind: "SetFileInformationByHandle-FileRenameInfo".
    [[nodiscard]] const QStringList &calls() const { return m_calls; }

    /// Used by the watched calls: what to do at the next one, named `name`. Yes when it is to fail;
    /// GetLastError() then says why.
    [[nodiscard]] bool nextCallFails(const QString &name);

private:
    QStringList m_calls;
    // The numbers of the calls to fail, and the error each fails with.
    std::map<int, int> m_failingCalls;
    int m_endingCall = 0;
    std::function<void()> m_look;
    bool m_looking = false;
    bool m_keepingNames = false;
    // The names of the calls that always fail, and the error each fails with.
    std::map<QString, int> m_everyFailing;
};

/// The exit status of a process that CallWatch::endProcessBefore() ended.
constexpr int endedBeforeACall = 99;

/// This test program started again, as a child that does the work that `arguments` name and ends
/// just before Win32 call `callNumber` of it, as when it is killed there (see runAsEndedChild()).
[[nodiscard]] std::unique_ptr<QProcess> startEndedChild(const QStringList &arguments, int callNumber);

/// For the main of a test program whose children startEndedChild() starts: in such a child, the
/// status of `work`, given the child's arguments and the call to end before, which `work` watches
/// for itself; nothing in the test itself.
[[nodiscard]] std::optional<int>
runAsEndedChild(const std::function<int(const QStringList &arguments, int callNumber)> &work);

} // namespace win32calls
