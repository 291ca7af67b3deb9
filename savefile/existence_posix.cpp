#include "existence.h"

#include <QFileInfo>

namespace editor {

bool existsInAnyForm(const QString &path)
{
    return QFileInfo::exists(path);
}

} // namespace editor
