#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace editor {

/// Tells when the open save may have changed on disk: written in place, or replaced by a new
/// file under its name, as many programs save. It may also tell of changes that left the save as
/// it was, such as another file made beside it.
class SaveWatcher final : public QObject
{
    Q_OBJECT

public:
    explicit SaveWatcher(QObject *parent = nullptr);

    /// Watches `path` from now on, in place of the save watched until now.
    void watch(const QString &path);

signals:
    void mayHaveChanged();

private:
    /// A save replaced under its name is a new file, which the system watches only once asked again.
    void renew();

    QFileSystemWatcher m_watcher;
    QString m_path;
};

} // namespace editor
