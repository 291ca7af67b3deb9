#include "qttranslations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>

namespace platform {

void speakTheSystemsLanguage()
{
    // The window is laid out for its English texts whatever language Qt speaks, left to right
    // unless Qt's -reverse option says otherwise: a translation changes only an open direction.
    QGuiApplication::setLayoutDirection(QGuiApplication::layoutDirection());
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Where there is none for the system's language, Qt keeps its English.
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder()))
        QCoreApplication::installTranslator(translator);
}

} // namespace platform
