#include "startedprogram.h"

#include "systemfiles.h"

// Windows has no runuser; a user who may write read-only files, as root under Wine, stays so.
OrdinaryUserCommand asOrdinaryUser(const QString &program, const QStringList &arguments)
{
    return {program, arguments};
}

QString whyReadOnlyFilesAreWritten()
{
    return systemfiles::whyNot(systemfiles::Special::ReadOnlyFiles);
}

// Wine gives a program the locale it was itself started in, and Windows the user's regional
// settings, which belong to the whole prefix and so to every test running beside.
QString whyLocaleIsNotTakenFromTheEnvironment()
{
    return QStringLiteral("A Windows program reads numbers in the user's regional settings, not in LC_ALL");
}
