#pragma once

#include <QString>
#include <QStringList>

namespace app {

/// The saves that `name` stands for after --show: the name itself where the shell has put the
/// files in place of its wildcards, as POSIX shells do; on Windows, whose prompts pass * and ? on
/// as they are, the files of its folder that match them in the order of their names, each named
/// with the folder as typed, or the name itself where none does: one source file for each system.
[[nodiscard]] QStringList savesNamedBy(const QString &name);

} // namespace app
