#include "qttranslations.h"

#include <QLibraryInfo>

namespace platform {

// Debian's Qt reads them from Debian's folder; the portable folder's qt.conf names its own.
QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace platform
