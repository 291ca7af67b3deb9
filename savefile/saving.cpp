#include "saving.h"

#include "backup.h"
#include "changelock.h"
#include "decimal.h"

#include <QFileInfo>

namespace savefile {

using namespace Qt::StringLiterals;

QString rangeMessage(const ResourceField &field)
{
    return u"Your "_s + QLatin1String(field.word) + u" can only be up to: "_s + QString::number(field.limit) + u"!!"_s;
}

QString noFileMessage(bool existsInAnyForm, const QString &name)
{
    return existsInAnyForm ? name + u" is no file."_s : u"The file "_s + name + u" was not found."_s;
}

std::optional<QString> save(files::FileSystem &fileSystem, SaveFileAccess &access, const FieldWindow &window,
                            const QString &file)
{
    checkHasAWayBack(file, QFileInfo(file).fileName());
    backUpOnce(fileSystem, file);
    for (const ResourceField &field : resourceFields) {
        if (!Decimal::parse(window.valueText(field.resource)).isWithin(0, field.limit))
            return rangeMessage(field);
    }
    const std::unique_ptr<files::FileLock> lock = holdForChange(fileSystem, file);
    access.RWriteFile(file);
    return std::nullopt;
}

} // namespace savefile
