#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <memory>

class QDeadlineTimer;

namespace platform {

// One fixed request from a later copy of the program to the running one, over a local socket that
// only this user can reach: the server answers a connection that sends exactly the request, and
// its peer a process of the same user, by closing it once it has acted; anything else it drops
// unread. Unix sockets on Unix systems, a named pipe on Windows.
class LocalRequestServer : public QObject {
    Q_OBJECT
public:
    LocalRequestServer(QByteArrayView request, QObject *parent = nullptr);
    ~LocalRequestServer() override;
    Q_DISABLE_COPY_MOVE(LocalRequestServer)

    // Listens under `name`, taking it over from a server that has gone. False, with the
    // system's reason in `error`, when it cannot.
    bool listen(const QString &name, QString *error);

    // Sends `request` to the server listening under `name` and waits, until `patience` runs
    // out, for its answer. False when no server listens there.
    static bool send(const QString &name, QByteArrayView request, const QDeadlineTimer &patience);

Q_SIGNALS:
    // A connection sent the request; it is answered when control returns to the event loop.
    void requested();

private:
    class Listener;
    QByteArray m_request;
    std::unique_ptr<Listener> m_listener;
};

} // namespace platform
