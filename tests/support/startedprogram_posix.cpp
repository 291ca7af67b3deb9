/*
 * Wraps a command in runuser when the effective user is root, and otherwise hands it back
 * unchanged.
 */
#include "startedprogram.h"

#include <unistd.h>

OrdinaryUserCommand asOrdinaryUser(const QString &program, const QStringList &arguments)
{
    if (::geteuid() != 0)
        return {program, arguments};
    // The -- ends runuser's own options.
    return {QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program}
                                           + arguments};
}

QString whyReadOnlyFilesAreWritten()
{
    return {};
}

QString whyLocaleIsNotTakenFromTheEnvironment()
{
    return {};
}
