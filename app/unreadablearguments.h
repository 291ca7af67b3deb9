#pragma once

#include <QHash>
#include <QString>

namespace app {

/// Each argument whose bytes are no UTF-8, as Qt reads it, with its name as a player can find it.
using UnreadableArguments = QHash<QString, QString>;

/// Those among the program's arguments, the program's own name first, as the system passes them:
/// one source file for each system.
[[nodiscard]] UnreadableArguments unreadableArguments(int argc, const char *const *argv);

} // namespace app
