/*
 * Joins title and version numbers: major 1 and revision 4 end the caption in "v1.4".
 */
#include "applicationinfo.h"

namespace platform {

QString applicationTitle()
{
    return QStringLiteral("Korvanth II - SGE");
}

QString startCaption(const krv2sge::FileVersion &version)
{
    return QStringLiteral("%1 v%2.%3").arg(applicationTitle()).arg(version.major).arg(version.revision);
}

} // namespace platform
