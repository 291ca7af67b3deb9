#include "desktopreach.h"

#include "console.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>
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

// Qt's X11 and Wayland plugins say so in these words before the fatal error; the environment may
// name no display at all.
bool noDisplayReached()
{
    const QList<HeldMessage> &held = heldMessages();
    return !namesADisplay() || std::any_of(held.cbegin(), held.cend(), [](const HeldMessage &message) {
               return message.text.contains(u"could not connect to display"_s, Qt::CaseInsensitive)
                      || message.text.contains(u"Failed to create wl_display"_s);
           });
}

// Qt's last warning before the fatal error names the platform plugin that failed and how; the
// fatal error itself only advises reinstalling.
QString whyThePlatformFailed(const QString &fatalText)
{
    const QList<HeldMessage> &held = heldMessages();
    const auto warning = std::find_if(held.crbegin(), held.crend(),
                                      [](const HeldMessage &message) { return message.type != QtDebugMsg; });
    QString reason = warning != held.crend() ? warning->text : fatalText.section(u'\n', 0, 0);
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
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
    (void)printToConsole({}, noDisplayReached()
                                 ? u"There is no display to show the window on; --show and --player need none."_s
                                 : u"The window cannot be shown: "_s + whyThePlatformFailed(text) + u'.');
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
