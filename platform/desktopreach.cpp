#include "desktopreach.h"

#include "console.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// The message handler is a plain function: what it holds lives here, for one reach at a time.
QList<HeldMessage> &heldMessages()
{
    static QList<HeldMessage> messages;
    return messages;
}

QtMessageHandler &handlerBefore()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

bool namesADisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt's X11 plugin says so in these words before the fatal error; the environment may name no
// display at all.
bool noDisplayReached()
{
    const QList<HeldMessage> &held = heldMessages();
    return !namesADisplay() || std::any_of(held.cbegin(), held.cend(), [](const HeldMessage &message) {
               return message.text.contains(u"could not connect to display"_s, Qt::CaseInsensitive);
           });
}

void passOnHeldMessages()
{
    qInstallMessageHandler(handlerBefore());
    for (const HeldMessage &message : std::as_const(heldMessages()))
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                          message.text);
    heldMessages().clear();
}

// Qt aborts once the handler of a fatal message returns; this one ends the program first.
[[noreturn]] void endAtTheFatalError(const QString &text)
{
    if (noDisplayReached()) {
        (void)printToConsole({}, u"There is no display to show the window on; --show and --player need none."_s);
    } else {
        passOnHeldMessages();
        std::fputs(qPrintable(text + u'\n'), stderr);
    }
    std::_Exit(EXIT_FAILURE);
}

void holdOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        endAtTheFatalError(text);
    heldMessages().append({type, QByteArray(context.category ? context.category : "default"), text});
}

} // namespace

DesktopReach::DesktopReach()
{
    handlerBefore() = qInstallMessageHandler(holdOrEnd);
}

DesktopReach::~DesktopReach()
{
    reached();
}

void DesktopReach::reached()
{
    if (!std::exchange(m_watching, false))
        return;
    passOnHeldMessages();
}

} // namespace platform
