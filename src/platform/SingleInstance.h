#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <chrono>
#include <memory>

class QDeadlineTimer;

namespace platform {

class InstanceLock;

// One running copy of the program per user and per-user directory. Every copy keeps its own
// in-memory copy of the preference file and rewrites the whole file on each save, so a second
// copy would erase what the first saved; instead it asks the running one to show its window.
//
// A lock file in the directory decides which copy is first (the system lets go of the lock of a
// copy that died); the first copy then listens on a local server whose name is private to the user
// and to the directory.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,     // this copy holds the lock; activationRequested() tells of later starts
        Other,     // another copy runs and has been asked to show its window: exit now
        Unguarded, // no lock could be taken (no directory, no permission): run alone
    };

    static constexpr QStringView kLockFileName = u"instance.lock";
    // How long a later start keeps trying to reach a first copy that is still starting.
    static constexpr std::chrono::milliseconds kStartupPatience{3000};

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;
    Q_DISABLE_COPY_MOVE(SingleInstance)

    // Decides for the running program's per-user directory (the store's directory, or the
    // system's application data directory where the store is the system's preferences).
    Role claim();
    // Decides for `directory`, which is created when it is missing.
    Role claim(const QString &directory);

    // The local server's name for `directory`: private to this user, and different for every
    // directory, so two users or two differently named executables never meet.
    static QString serverName(const QString &directory);

Q_SIGNALS:
    // A later start asked this copy to show its window.
    void activationRequested();

private:
    void listen(const QString &name);

    // State.
    std::unique_ptr<InstanceLock> m_lock;
};

} // namespace platform
