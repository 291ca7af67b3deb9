/*
 * Makes the link through Qt, which on Unix calls symlink().
 */
#include "savefixture.h"

#include <QFile>

namespace savefixture {

bool makeSymbolicLink(const QString &target, const QString &link)
{
    return QFile::link(target, link);
}

} // namespace savefixture
