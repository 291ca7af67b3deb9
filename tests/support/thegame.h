#pragma once

#include <QByteArray>
#include <QString>

/// The game saving over the save file the editor has open, as a player switching between the two
/// has it do.
namespace thegame {

enum class Way {
    /// Over the old bytes, the file cut to the new ones' length.
    InPlace,
    /// A new file under another name that then takes the save's name, as many programs save.
    ByRename,
};

/// Writes `bytes` as the whole save at `path`, the way given.
void save(const QString &path, const QByteArray &bytes, Way way);

} // namespace thegame
