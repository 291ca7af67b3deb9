#include "qttranslations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>

namespace platform {

void speakTheSystemsLanguage()
{
    // The window is laid out for its English texts, left to right, whatever language Qt speaks.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Where there is none for the system's language, Qt keeps its English.
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder()))
        QCoreApplication::installTranslator(translator);
}

} // namespace platform
