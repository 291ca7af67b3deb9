#include "qttranslations.h"

#include <QCoreApplication>

namespace platform {

// The program's folder carries them, as it carries Qt's plugins.
QString qtTranslationsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

} // namespace platform
