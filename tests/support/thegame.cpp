/*
 * Writes a save in place or by rename; a failed check marks the test failed but returns only from
 * save(), not its caller.
 */
#include "thegame.h"

#include <QFile>
#include <QSaveFile>
#include <QTest>

namespace thegame {

void save(const QString &path, const QByteArray &bytes, Way way)
{
    if (way == Way::InPlace) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
        QCOMPARE(file.write(bytes), bytes.size());
        return;
    }
    QSaveFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
    // Until this rename, the path still holds the old save.
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
}

} // namespace thegame
