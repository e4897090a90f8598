#include "platform/LocalRequest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A connection that has not sent the whole request by then is dropped.
constexpr std::chrono::milliseconds kRequestTimeout{2000};
constexpr int kBacklog = 8;

// In the temporary directory, where the local sockets of Qt look for a plain name too.
QByteArray socketPath(const QString &name)
{
    return QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + u'/' + name);
}

bool toAddress(const QByteArray &path, sockaddr_un *address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The socket admits only this user already; the peer's credentials are checked as well, so
// that a socket made reachable by anything else still takes no orders from others.
bool fromThisUser(int fd)
{
#if defined(Q_OS_LINUX)
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::getuid();
#endif
}

// Closed in programs this one starts, and never blocking the event loop.
bool setFlags(int fd, bool nonBlocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && flags >= 0 &&
           (!nonBlocking || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0);
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(deadline.remainingTime(), 0));
}

// A connection being read; it goes as soon as it has sent the request, more than that, or
// nothing in time.
class Connection final : public QObject {
public:
    Connection(int fd, LocalRequestServer *server, const QByteArray &request)
        : QObject(server)
        , m_fd(fd)
        , m_server(server)
        , m_request(request)
        , m_notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Connection::readMore);
        QTimer::singleShot(kRequestTimeout, this, &Connection::drop);
    }
    ~Connection() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(Connection)

    void readMore()
    {
        // One byte past the request tells it from anything longer without reading more.
        char buffer[64];
        const qsizetype room = m_request.size() + 1 - m_received.size();
        const ssize_t n = ::read(m_fd, buffer, size_t(qMin<qsizetype>(room, sizeof buffer)));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            drop();
            return;
        }
        m_received.append(buffer, n);
        if (m_received.size() < m_request.size())
            return;
        const bool asked = m_received == m_request;
        drop();
        // Closing is the answer, once the request has been acted on: the later start waits for
        // it before it exits.
        if (asked)
            Q_EMIT m_server->requested();
    }

    void drop()
    {
        m_notifier.setEnabled(false);
        deleteLater();
    }

private:
    int m_fd;
    LocalRequestServer *m_server;
    QByteArray m_request;
    QByteArray m_received;
    QSocketNotifier m_notifier;
};

} // namespace

class LocalRequestServer::Listener {
public:
    ~Listener()
    {
        delete notifier;
        if (fd >= 0)
            ::close(fd);
        // The name is free again for the next copy; the lock file, not the socket, says who runs.
        if (!path.isEmpty())
            ::unlink(path.constData());
    }

    int fd = -1;
    QByteArray path;
    QSocketNotifier *notifier = nullptr;
};

LocalRequestServer::LocalRequestServer(QByteArrayView request, QObject *parent)
    : QObject(parent)
    , m_request(request.toByteArray())
{}

LocalRequestServer::~LocalRequestServer() = default;

bool LocalRequestServer::listen(const QString &name, QString *error)
{
    m_listener.reset();
    const QByteArray path = socketPath(name);
    sockaddr_un address{};
    if (!toAddress(path, &address)) {
        *error = u"the socket's path is too long: " + QFile::decodeName(path);
        return false;
    }
    // A socket left by a copy that died would keep the name taken. Only the lock's holder gets
    // here, so no running copy's socket is ever removed.
    ::unlink(path.constData());

    auto listener = std::make_unique<Listener>();
    listener->fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener->fd < 0 || !setFlags(listener->fd, true)) {
        *error = reason(errno);
        return false;
    }
    // Made in a directory only this user can enter and closed to everyone else before it takes
    // the name, so no other user ever finds it open, even for a moment.
    QByteArray privateDir = path + ".XXXXXX";
    if (!::mkdtemp(privateDir.data())) {
        *error = reason(errno);
        return false;
    }
    const QByteArray staging = privateDir + "/s";
    sockaddr_un stagingAddress{};
    bool ok = toAddress(staging, &stagingAddress) &&
              ::bind(listener->fd, reinterpret_cast<const sockaddr *>(&stagingAddress),
                     sizeof stagingAddress) == 0 &&
              ::chmod(staging.constData(), S_IRUSR | S_IWUSR) == 0 &&
              ::listen(listener->fd, kBacklog) == 0 &&
              ::rename(staging.constData(), path.constData()) == 0;
    const int failure = errno;
    ::unlink(staging.constData());
    ::rmdir(privateDir.constData());
    if (!ok) {
        *error = reason(failure);
        return false;
    }
    listener->path = path;
    listener->notifier = new QSocketNotifier(listener->fd, QSocketNotifier::Read);
    connect(listener->notifier, &QSocketNotifier::activated, this, [this] {
        for (;;) {
            const int client = ::accept(m_listener->fd, nullptr, nullptr);
            if (client < 0)
                return;
            if (!setFlags(client, true) || !fromThisUser(client)) {
                ::close(client);
                continue;
            }
            auto *connection = new Connection(client, this, m_request);
            connection->readMore();
        }
    });
    m_listener = std::move(listener);
    return true;
}

bool LocalRequestServer::send(const QString &name, QByteArrayView request,
                              const QDeadlineTimer &patience)
{
    sockaddr_un address{};
    if (!toAddress(socketPath(name), &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    setFlags(fd, false);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
#if defined(MSG_NOSIGNAL)
    constexpr int kFlags = MSG_NOSIGNAL;
#else
    constexpr int kFlags = 0;
#endif
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, size_t(request.size() - sent), kFlags);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        sent += n;
    }
    // A first copy still building its window reads the request later, from the socket's
    // buffer; the wait only spares it a connection closed under it.
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, remainingMs(patience));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0 && !(got < 0 && errno == EINTR))
            return true;
    }
}

} // namespace platform
