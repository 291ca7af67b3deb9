#include "endrequest.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The handler may only write; the window hears of the request from the other end, in its event loop.
int requestSocket[2] = {-1, -1};

// The write never blocks: with the socket full, a request is already waiting. The code the
// signal interrupted finds errno as it left it.
void noteEndRequest(int)
{
    const int interruptedError = errno;
    const char request = 1;
    [[maybe_unused]] const ssize_t written = ::write(requestSocket[0], &request, 1);
    errno = interruptedError;
}

} // namespace

// A session that ends without asking its programs, or a player's kill, sends SIGTERM: the window
// then closes the way its close box closes it, asking first about unsaved edits.
void closeWhenAskedToEnd(QWidget &window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, requestSocket) != 0)
        return; // the program then ends as the system ends it
    auto *requests = new QSocketNotifier(requestSocket[1], QSocketNotifier::Read, &window);
    QObject::connect(requests, &QSocketNotifier::activated, &window, [&window] {
        char request = 0;
        [[maybe_unused]] const ssize_t read = ::read(requestSocket[1], &request, 1);
        // As the close box: not while a message box holds the window, which would close behind it.
        if (!QApplication::activeModalWidget())
            window.close();
    });
    struct sigaction action {};
    action.sa_handler = noteEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace platform
