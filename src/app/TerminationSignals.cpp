#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QObject>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace app {

#if defined(Q_OS_UNIX)

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// Written only by the handler, read only by the loop; both ends never block.
int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a byte that will wake the loop.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

bool makePipe()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe(g_pipe) != 0)
        return false;
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

} // namespace

void quitOnTerminationSignals(QObject *owner)
{
    if (!makePipe())
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        std::array<char, 16> bytes{};
        while (::read(g_pipe[0], bytes.data(), bytes.size()) > 0) {
        }
        // exit(), not quit(): quit() closes the windows first, and a window holding edits would
        // ask about them and stay, where a signal leaves no one to answer. The event loop ends as
        // it does for a quit, so the window's end of the program writes what is pending.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

#else

void quitOnTerminationSignals(QObject *) {}

#endif

} // namespace app
