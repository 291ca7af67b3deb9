#include "savewatcher.h"

#include <QFileInfo>

namespace editor {

SaveWatcher::SaveWatcher(QObject *parent)
    : QObject(parent)
{
    const auto changed = [this] {
        renew();
        emit mayHaveChanged();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    // The folder tells of a save made again under its name after it had gone for a moment.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
}

void SaveWatcher::watch(const QString &path)
{
    if (const QStringList watched = m_watcher.files() + m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    m_path = path;
    m_watcher.addPath(QFileInfo(path).absolutePath());
    renew();
}

void SaveWatcher::renew()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

} // namespace editor
