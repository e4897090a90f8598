#include "platform/SingleInstance.h"

#include "platform/StoreLocation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdio>
#include <vector>

#if defined(Q_OS_WIN)
#include "platform/windows/LocalPipe.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// A request: these four bytes (a name and the version of the format), the argument's length in
// bytes as a 32-bit big-endian number, then the argument's UTF-8. Copies of earlier builds that
// are still running read exactly this, so it stays byte for byte.
constexpr QByteArrayView kRequestMagic = "VOQ\x01";
constexpr qsizetype kHeaderSize = kRequestMagic.size() + qsizetype(sizeof(quint32));
// What the first copy answers once it has taken a request.
constexpr QByteArrayView kAnswer = "VOQ\x01ok";
// The requests' numbers are big-endian, QDataStream's order in every version.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// A connection that has not sent a whole request by then is dropped.
constexpr std::chrono::milliseconds kRequestTimeout{2000};
// Between two tries to reach a first copy that is still starting.
constexpr std::chrono::milliseconds kRetryInterval{50};
// A lock file younger than this may be one that its creator is still writing.
constexpr std::chrono::seconds kLeftoverAge{1};
// Hex digits of the directory's digest in the server's name: short enough for the length limit
// of a Unix socket's path, long enough that two directories never share a name.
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

enum class Progress { Incomplete, Complete, Foreign };

// Reads one request from `in` in a transaction: what is not yet whole is left unread for the
// next try, and a stranger is refused as soon as its first eight bytes have come, before it has
// sent much. A whole request followed by more bytes is no request either.
Progress readRequest(QDataStream &in, QString *argument)
{
    in.startTransaction();
    std::array<char, kRequestMagic.size()> magic{};
    quint32 length = 0;
    in.readRawData(magic.data(), int(magic.size()));
    in >> length;
    if (in.status() == QDataStream::Ok &&
        (QByteArrayView(magic.data(), magic.size()) != kRequestMagic ||
         length > quint32(SingleInstance::kMaxArgumentBytes))) {
        in.abortTransaction();
        return Progress::Foreign;
    }
    QByteArray utf8(qsizetype(length), Qt::Uninitialized);
    in.readRawData(utf8.data(), int(utf8.size()));
    if (!in.commitTransaction())
        return in.status() == QDataStream::ReadPastEnd ? Progress::Incomplete : Progress::Foreign;
    if (!in.atEnd())
        return Progress::Foreign;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *argument = decoder(utf8);
    return decoder.hasError() ? Progress::Foreign : Progress::Complete;
}

#if defined(Q_OS_UNIX)
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kEveryAccess = kOwnerOnly | QFile::ReadGroup | QFile::WriteGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                            QFile::ExeOther;

// The permissions as the system writes them: 0700 for the owner's alone.
int mode(QFile::Permissions permissions)
{
    const int bits = int(permissions.toInt());
    return ((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7);
}

// Owned by this user, a directory itself rather than a link to one, and closed to everyone
// else: nobody else can have put a socket, or anything, under a name inside it.
bool isPrivateDirectory(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        *reason = QStringLiteral("a symbolic link");
    else if (!info.exists())
        *reason = QStringLiteral("missing");
    else if (!info.isDir())
        *reason = QStringLiteral("not a directory");
    else if (info.ownerId() != ::geteuid())
        *reason = QStringLiteral("owned by another user");
    else if ((info.permissions() & kEveryAccess) != kOwnerOnly)
        *reason = u"open to others (mode " + QString::number(mode(info.permissions()), 8) + u')';
    else
        return true;
    return false;
}

// $XDG_RUNTIME_DIR, or else a directory of this user's own in the temporary directory, made
// closed to others; one found there already must pass the same checks, since anyone could have
// made it first.
QString runtimeDirectory(QString *reason)
{
    QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString xdgReason;
    // A relative path is no runtime directory at all: it would be checked against the current
    // directory, and QLocalServer would then listen under the temporary directory instead.
    if (!xdg.startsWith(u'/'))
        xdg.clear();
    if (!xdg.isEmpty() && isPrivateDirectory(xdg, &xdgReason))
        return xdg;
    QString own = QDir::tempPath() + u"/voq-" + QString::number(::geteuid());
    QString ownReason;
    // Made closed to others from the start; one already there is judged as it is found.
    if (!QFileInfo::exists(own) && !QDir().mkdir(own, kOwnerOnly) && !QFileInfo::exists(own))
        ownReason = QStringLiteral("not made");
    else if (isPrivateDirectory(own, &ownReason))
        return own;
    *reason = u"no private runtime directory: " + own + u" is " + ownReason;
    if (!xdg.isEmpty())
        *reason += u", and XDG_RUNTIME_DIR " + xdg + u" is " + xdgReason;
    return {};
}
#endif

// Neither a link nor a pipe nor a directory: QLockFile reads the file it finds to judge whether
// its owner lives, and opens it to take it over, both through a link and blocking on a pipe.
bool isPlainFileOrAbsent(const QString &path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && !info.isJunction() && (!info.exists() || info.isFile());
}

// A lock file that nobody holds and that QLockFile will never take over: one it cannot read or
// make sense of, or a dead owner's that it cannot open to remove (a read-only file). Left there,
// it would shut every later start out.
bool removeLeftoverLock(QLockFile &lock, const QString &path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    const qint64 age = modified.msecsTo(QDateTime::currentDateTime());
    if (!modified.isValid() || qAbs(age) < std::chrono::milliseconds(kLeftoverAge).count())
        return false;
    // QLockFile removes only a file whose system lock nobody holds, and opens it for writing
    // to take that lock: a read-only one is made writable for it first.
    if (!info.isWritable())
        QFile::setPermissions(path, info.permissions() | QFile::WriteOwner | QFile::WriteUser);
    return lock.removeStaleLockFile();
}

// Whether a lock file's host is this machine: an empty host is, as for QLockFile; names are
// compared by their first label, without case, since the lock may hold the short name in capitals
// (as on Windows) and the system the full one.
bool isThisMachine(const QString &host)
{
    const auto label = [](const QString &name) { return name.section(u'.', 0, 0); };
    return host.isEmpty() ||
           label(host).compare(label(QSysInfo::machineHostName()), Qt::CaseInsensitive) == 0;
}

// True when the first copy took the request: it answered before the deadline.
bool sendRequest(const QString &name, const QByteArray &request, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
#if defined(Q_OS_WIN)
    // Qt's own connection waits up to five seconds for a busy pipe, whatever the deadline.
    const qintptr pipe = windows::connectToPipe(name, deadline);
    if (pipe == -1)
        return false;
    if (!socket.setSocketDescriptor(pipe)) {
        windows::closePipe(pipe);
        return false;
    }
#else
    socket.connectToServer(name);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return false;
#endif
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline)))
            return false;
    }
    QDataStream in(&socket);
    in.setVersion(kStreamVersion);
    for (;;) {
        in.startTransaction();
        std::array<char, kAnswer.size()> answer{};
        in.readRawData(answer.data(), int(answer.size()));
        if (in.commitTransaction())
            return QByteArrayView(answer.data(), answer.size()) == kAnswer;
        // The first copy hangs up right after its answer: what came before the hang-up counts.
        if (deadline.hasExpired() || (!socket.waitForReadyRead(remainingMs(deadline)) &&
                                      socket.bytesAvailable() < kAnswer.size()))
            return false;
    }
}

// A lock that is no longer this copy's: QLockFile, destroyed or unlocked, would remove whatever
// lies at its name, now another copy's lock. It is kept, unreleased, until the process ends and
// the system closes it.
void abandon(std::unique_ptr<QLockFile> lock)
{
    static auto *const abandoned = new std::vector<std::unique_ptr<QLockFile>>;
    abandoned->push_back(std::move(lock));
}

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{}

SingleInstance::~SingleInstance()
{
    // A copy may have come to run beside this one (its lock file removed by hand or by a
    // cleaner): what lies at the lock's and the server's names is then that copy's, and goes
    // only with it. Either check is a moment before the removal; the other copy would have to
    // start in just that moment.
    if (m_server) {
        const bool ours = m_serverIdentity && identityOf(m_serverPath) == m_serverIdentity;
        // Removes only the name the server was made under, moved to the public one since.
        m_server->close();
        if (ours)
            QLocalServer::removeServer(m_serverPath);
    }
    if (m_lock && m_lockIdentity && identityOf(m_lockPath) != m_lockIdentity)
        abandon(std::move(m_lock));
}

std::optional<SingleInstance::FileIdentity> SingleInstance::identityOf(const QString &path)
{
#if defined(Q_OS_UNIX)
    // The entry itself, not what a link there names. Qt has no word for a file's identity.
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
#else
    // A lock file held open here cannot be removed, nor a pipe's name taken while it listens.
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

SingleInstance::Role SingleInstance::claim(const QString &argument, Listening listening)
{
    const StoreLocation location = storeLocation();
    if (location.status != StoreLocation::Status::Ok) {
        warn(u"running without the single-instance guard: " + location.reason);
        return Role::Unguarded;
    }
    return claim(location.directory, argument, listening);
}

SingleInstance::Role SingleInstance::claim(const QString &directory, const QString &argument,
                                           Listening listening)
{
    QString reason;
    const QString name = serverName(directory, &reason);
    if (name.isEmpty()) {
        warn(u"running without the single-instance guard: " + reason);
        return Role::Unguarded;
    }
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        warn(u"running without the single-instance guard: cannot create " + directory);
        return Role::Unguarded;
    }
    const QString lockPath = QDir(directory).filePath(kLockFileName.toString());
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose owner has died is taken over, never one that is merely old.
    lock->setStaleLockTime(0);
    const QByteArray request = encodeRequest(argument);
    const QDeadlineTimer deadline(kPatience);
    for (;;) {
        if (!isPlainFileOrAbsent(lockPath)) {
            warn(u"running without the single-instance guard: " + lockPath +
                 u" is not a plain file");
            return Role::Unguarded;
        }
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_lockPath = lockPath;
            m_lockIdentity = identityOf(lockPath);
            m_serverName = name;
            if (listening == Listening::Now)
                startListening();
            return Role::First;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // Where no lock can be written, no preference file can be either, so two copies
            // have nothing to lose to each other.
            warn(u"running without the single-instance guard: cannot write " + lockPath);
            return Role::Unguarded;
        }
        if (removeLeftoverLock(*lock, lockPath))
            continue;
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->getLockInfo(&pid, &host, &application) && !isThisMachine(host)) {
            // A copy on another machine that shares this home directory: its server cannot be
            // reached from here, and the store merges what the two copies save.
            warn(u"running beside the copy on " + host + u", which holds " + lockPath);
            return Role::Unguarded;
        }
        if (sendRequest(name, request, deadline))
            return Role::Other;
        // A first copy that does not answer is still the first copy: never run beside it.
        if (deadline.hasExpired())
            return Role::Unresponsive;
        QThread::msleep(static_cast<unsigned long>(
            qMin<qint64>(kRetryInterval.count(), remainingMs(deadline))));
    }
}

QString SingleInstance::serverName(const QString &directory, QString *reason)
{
    const QString absolute = QDir::cleanPath(QDir(directory).absolutePath());
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256)
                                .toHex()
                                .left(kDigestDigits));
    QString why;
#if defined(Q_OS_WIN)
    const QString sid = windows::currentUserSid(&why);
    if (!sid.isEmpty())
        return u"voq-" + sid + u'-' + digest;
#else
    const QString runtime = runtimeDirectory(&why);
    if (!runtime.isEmpty())
        return runtime + u"/voq-" + digest;
#endif
    if (reason)
        *reason = why;
    return {};
}

QByteArray SingleInstance::encodeRequest(const QString &argument)
{
    const QByteArray utf8 = argument.toUtf8();
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out.writeRawData(kRequestMagic.data(), int(kRequestMagic.size()));
    out << quint32(utf8.size());
    out.writeRawData(utf8.constData(), int(utf8.size()));
    return request;
}

std::optional<QString> SingleInstance::decodeRequest(QByteArrayView bytes)
{
    const QByteArray copy = bytes.toByteArray();
    QDataStream in(copy);
    in.setVersion(kStreamVersion);
    QString argument;
    if (readRequest(in, &argument) != Progress::Complete)
        return std::nullopt;
    return argument;
}

void SingleInstance::startListening()
{
    if (!m_server && !m_serverName.isEmpty())
        listen(m_serverName);
}

void SingleInstance::listen(const QString &name)
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // One byte past the longest request tells it from anything longer.
            socket->setReadBufferSize(kHeaderSize + kMaxArgumentBytes + 1);
            QTimer::singleShot(kRequestTimeout, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            const auto read = [this, socket] {
                QDataStream in(socket);
                in.setVersion(kStreamVersion);
                QString argument;
                const Progress progress = readRequest(in, &argument);
                if (progress == Progress::Incomplete)
                    return;
                if (progress == Progress::Foreign) {
                    socket->abort();
                    socket->deleteLater();
                    return;
                }
                // The answer goes first: what the request starts may take a while (a dialog),
                // and the later start is waiting only to know that it was heard.
                socket->write(kAnswer.data(), kAnswer.size());
                socket->flush();
                socket->disconnectFromServer();
                Q_EMIT activationRequested(argument);
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            read();
        }
    });
#if defined(Q_OS_UNIX)
    // Made under a name of this copy's own, then moved over the public one in one step, which
    // also replaces a socket left by a copy that died. QLocalServer removes the name it listened
    // on when it closes: that is then the private one, long gone, and the public one goes only
    // while it is still this copy's. The names lie in a directory only this user can write.
    static std::atomic<int> serial{0};
    const QString staging = name + u'.' + QString::number(QCoreApplication::applicationPid()) +
                            u'.' + QString::number(serial++);
    QLocalServer::removeServer(staging);
    if (!m_server->listen(staging)) {
        warn(u"later starts cannot reach this window: " + m_server->errorString());
        return;
    }
    // std::rename replaces what is at the name, as QFile::rename never does.
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(name).constData()) !=
        0) {
        warn(u"later starts cannot reach this window: cannot move its socket to " + name);
        m_server->close();
        return;
    }
    m_serverPath = name;
    m_serverIdentity = identityOf(name);
#else
    if (!m_server->listen(name))
        warn(u"later starts cannot reach this window: " + m_server->errorString());
#endif
}

} // namespace platform
