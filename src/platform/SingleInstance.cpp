#include "platform/SingleInstance.h"

#include "platform/StoreLocation.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// The one message a later start sends; anything else is dropped unread.
constexpr QByteArrayView kShowRequest = "voq: show the window\n";
// Enough to tell the request from anything longer without buffering more.
constexpr qint64 kReadLimit = kShowRequest.size() + 1;
// A connection that has not sent the whole request by then is dropped.
constexpr std::chrono::milliseconds kRequestTimeout{2000};
// Between two tries to reach a first copy that is still starting.
constexpr std::chrono::milliseconds kRetryInterval{50};
// Hex digits of the directory's digest in the server's name: short enough for the length
// limit of a Unix socket path, long enough that two directories never share a name.
constexpr qsizetype kDigestDigits = 32;

void warn(const QString &line)
{
    std::fputs((u"voq: " + line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(deadline.remainingTime(), 0));
}

// The server's socket admits only this user already; the peer's credentials are checked as
// well, so that a socket made reachable by anything else still takes no orders from others.
bool fromThisUser(const QLocalSocket &socket)
{
#if defined(Q_OS_LINUX)
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(socket.socketDescriptor()), &uid, &gid) == 0 && uid == ::getuid();
#else
    // The pipe's access list admits only this user.
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::claim()
{
    const StoreLocation location = storeLocation();
    if (location.status != StoreLocation::Status::Ok) {
        warn(u"running without the single-instance guard: " + location.reason);
        return Role::Unguarded;
    }
    return claim(location.directory);
}

SingleInstance::Role SingleInstance::claim(const QString &directory)
{
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        warn(u"running without the single-instance guard: cannot create " + directory);
        return Role::Unguarded;
    }
    auto lock = std::make_unique<QLockFile>(QDir(directory).filePath(kLockFileName.toString()));
    // Only an owner that no longer runs makes the lock stale, never its age: a copy may run
    // for days.
    lock->setStaleLockTime(0);
    const QString name = serverName(directory);
    const QDeadlineTimer patience(kStartupPatience);
    for (;;) {
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            listen(name);
            return Role::First;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // Where no lock can be written, no preference file can be either, so two copies
            // have nothing to lose to each other.
            warn(u"running without the single-instance guard: cannot write " + lock->fileName());
            return Role::Unguarded;
        }
        if (askRunningCopy(name, patience))
            return Role::Other;
        // A first copy that never listens is still the first copy: never run beside it.
        if (patience.hasExpired())
            return Role::Other;
        QThread::msleep(static_cast<unsigned long>(kRetryInterval.count()));
    }
}

QString SingleInstance::serverName(const QString &directory)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QDir::homePath().toUtf8());
    digest.addData(QByteArrayView("\n"));
    digest.addData(QDir::cleanPath(directory).toUtf8());
    const QString hex = QString::fromLatin1(digest.result().toHex().left(kDigestDigits));
#if defined(Q_OS_UNIX)
    return u"voq-" + QString::number(::getuid()) + u'-' + hex;
#else
    // The home directory in the digest keeps users apart here.
    return u"voq-" + hex;
#endif
}

void SingleInstance::listen(const QString &name)
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // A socket left by a copy that died would keep the name taken. Only the lock's holder gets
    // here, so no running copy's socket is ever removed.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        warn(u"later starts cannot reach this window: " + m_server->errorString());
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!fromThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kReadLimit);
        QTimer::singleShot(kRequestTimeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    const qint64 available = socket->bytesAvailable();
    if (available < kShowRequest.size())
        return;
    const bool asked = available == kShowRequest.size() && socket->readAll() == kShowRequest;
    if (!asked) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Closing is the answer, once the window has been shown: the later start waits for it
    // before it exits.
    Q_EMIT activationRequested();
    socket->disconnectFromServer();
}

bool SingleInstance::askRunningCopy(const QString &name, const QDeadlineTimer &patience)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(remainingMs(patience)))
        return false;
    socket.write(kShowRequest.data(), kShowRequest.size());
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(remainingMs(patience))) {
    }
    // A first copy still building its window reads the request later, from the socket's
    // buffer; the wait only spares it a connection closed under it.
    socket.waitForDisconnected(remainingMs(patience));
    return true;
}

} // namespace platform
