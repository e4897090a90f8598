#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace platform {

// One running copy of the program per user and per-user directory: a later start asks the
// running one to show its window (and, with an argument, to open what it names) and exits. This
// is a convenience, not the notes' safety: the preference store merges what another writer saved
// before each rewrite, so two copies that slip past the guard still lose nothing.
//
// A lock file beside the preferences decides which copy is first (only a dead owner's lock is
// taken over); the first copy then listens on a local server that only this user can reach, named
// by a path in the user's own runtime directory (on Windows, a pipe whose name holds the user's
// SID). Every wait of a later start is bounded, so a first copy that hangs cannot hold it up.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,        // this copy holds the lock; activationRequested() tells of later starts
        Other,        // another copy runs and has taken the request: exit now
        Unresponsive, // another copy holds the lock but did not answer in time: exit now
        Unguarded,    // no lock or no private server name could be had: run alone
    };

    static constexpr QStringView kLockFileName = u"instance.lock";
    // All a later start waits for the first copy, connecting included.
    static constexpr std::chrono::milliseconds kPatience{3000};
    // The longest argument a request carries, in bytes of UTF-8: room for any path.
    static constexpr qsizetype kMaxArgumentBytes = qsizetype(64) * 1024;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;
    Q_DISABLE_COPY_MOVE(SingleInstance)

    // When the first copy starts taking later starts' requests: at once, or at the call of
    // startListening(). Until then a later start retries within its patience, as it does against
    // a first copy that is still starting.
    enum class Listening { Now, Later };

    // Decides for the running program's per-user directory (the store's directory, or the
    // system's application data directory where the store is the system's preferences).
    // `argument` travels to the first copy when there is one; empty for a plain start.
    Role claim(const QString &argument = {}, Listening listening = Listening::Now);
    // Decides for `directory`, which is created when it is missing.
    Role claim(const QString &directory, const QString &argument,
               Listening listening = Listening::Now);
    // The first copy of a claim made with Listening::Later starts taking requests; nothing
    // otherwise, or when it listens already.
    void startListening();

    // The local server's name for `directory`: a path in this user's private runtime directory
    // (a pipe name holding the user's SID on Windows), different for every directory, so two
    // users or two differently named executables never meet. Empty, with the reason in
    // `reason`, when the runtime directory is missing or not private.
    static QString serverName(const QString &directory, QString *reason = nullptr);

    // The request as it travels: a versioned header, then the argument's UTF-8.
    static QByteArray encodeRequest(const QString &argument);
    // The argument of a whole request; nothing for anything else (another version, a wrong
    // length, more bytes than it declares, an argument that is too long or not UTF-8).
    static std::optional<QString> decodeRequest(QByteArrayView bytes);

Q_SIGNALS:
    // A later start asked this copy to show its window; `argument` is empty for a plain start.
    void activationRequested(const QString &argument);

private:
    // A file as the system knows it, whatever name it has: the same device and node.
    struct FileIdentity {
        quint64 device = 0;
        quint64 node = 0;
        friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    };
    static std::optional<FileIdentity> identityOf(const QString &path);

    void listen(const QString &name);

    // State.
    std::unique_ptr<QLockFile> m_lock;
    QString m_lockPath;
    std::optional<FileIdentity> m_lockIdentity;
    QLocalServer *m_server = nullptr;
    QString m_serverName; // the name to listen on, once the lock is this copy's
    // The public name later starts connect to, and the socket this copy put there.
    QString m_serverPath;
    std::optional<FileIdentity> m_serverIdentity;
};

} // namespace platform
