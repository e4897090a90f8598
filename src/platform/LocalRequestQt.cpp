#include "platform/LocalRequest.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <chrono>

namespace platform {

namespace {

// A connection that has not sent the whole request by then is dropped.
constexpr std::chrono::milliseconds kRequestTimeout{2000};

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(deadline.remainingTime(), 0));
}

} // namespace

// A named pipe whose access list admits only this user.
class LocalRequestServer::Listener {
public:
    QLocalServer server;
};

LocalRequestServer::LocalRequestServer(QByteArrayView request, QObject *parent)
    : QObject(parent)
    , m_request(request.toByteArray())
{}

LocalRequestServer::~LocalRequestServer() = default;

bool LocalRequestServer::listen(const QString &name, QString *error)
{
    m_listener = std::make_unique<Listener>();
    QLocalServer &server = m_listener->server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, [this, &server] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // One byte past the request tells it from anything longer without buffering more.
            socket->setReadBufferSize(m_request.size() + 1);
            QTimer::singleShot(kRequestTimeout, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            const auto read = [this, socket] {
                const qint64 available = socket->bytesAvailable();
                if (available < m_request.size())
                    return;
                const bool asked = available == m_request.size() && socket->readAll() == m_request;
                if (!asked) {
                    socket->abort();
                    socket->deleteLater();
                    return;
                }
                // Closing is the answer, once the request has been acted on.
                Q_EMIT requested();
                socket->disconnectFromServer();
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            read();
        }
    });
    // A pipe left by a copy that died would keep the name taken. Only the lock's holder gets
    // here, so no running copy's pipe is ever removed.
    QLocalServer::removeServer(name);
    if (server.listen(name))
        return true;
    *error = server.errorString();
    return false;
}

bool LocalRequestServer::send(const QString &name, QByteArrayView request,
                              const QDeadlineTimer &patience)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(remainingMs(patience)))
        return false;
    socket.write(request.data(), request.size());
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(remainingMs(patience))) {
    }
    // A first copy still building its window reads the request later, from the pipe's buffer;
    // the wait only spares it a connection closed under it.
    socket.waitForDisconnected(remainingMs(patience));
    return true;
}

} // namespace platform
