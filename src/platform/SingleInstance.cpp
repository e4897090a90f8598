#include "platform/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "platform/LocalRequest.h"
#include "platform/StoreLocation.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace platform {

namespace {

// The one message a later start sends; anything else is dropped unread.
constexpr QByteArrayView kShowRequest = "voq: show the window\n";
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
    auto lock = std::make_unique<InstanceLock>(QDir(directory).filePath(kLockFileName.toString()));
    const QString name = serverName(directory);
    const QDeadlineTimer patience(kStartupPatience);
    for (;;) {
        const InstanceLock::Result result = lock->tryLock();
        if (result == InstanceLock::Result::Taken) {
            m_lock = std::move(lock);
            listen(name);
            return Role::First;
        }
        if (result == InstanceLock::Result::Failed) {
            // Where no lock can be written, no preference file can be either, so two copies
            // have nothing to lose to each other.
            warn(u"running without the single-instance guard: cannot write " + lock->fileName());
            return Role::Unguarded;
        }
        if (LocalRequestServer::send(name, kShowRequest, patience))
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
    auto *server = new LocalRequestServer(kShowRequest, this);
    connect(server, &LocalRequestServer::requested, this, &SingleInstance::activationRequested);
    QString error;
    if (!server->listen(name, &error))
        warn(u"later starts cannot reach this window: " + error);
}

} // namespace platform
