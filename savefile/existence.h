#pragma once

class QString;

namespace savefile {

/// Yes when the name stands for anything at all: a file, a folder, a device or the like.
[[nodiscard]] bool existsInAnyForm(const QString &path);

} // namespace savefile
