#pragma once

#include <QString>

namespace platform {

// An exclusive lock named by a file, which the system lets go of when the process that holds it
// ends, however it ends: a copy that died leaves nothing to judge stale. The file holds the
// holder's process id, on one line, for whoever looks; nothing reads it back.
//
// Nothing is synced to the disk: the lock lives in the kernel, not in the file's bytes, and a
// sync on every start costs milliseconds (far more on a spinning disk). Qt's own lock file takes
// the same system lock, so a copy built with it and this one still exclude each other.
class InstanceLock {
public:
    enum class Result {
        Taken,  // this process holds the lock now
        Held,   // another process holds it
        Failed, // the file could not be opened or made (no directory, no permission)
    };

    explicit InstanceLock(QString fileName);
    // Removes the file and lets go of the lock.
    ~InstanceLock();
    Q_DISABLE_COPY_MOVE(InstanceLock)

    // Does not wait. Taking a lock already taken by this object answers Taken.
    Result tryLock();
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    // The open file that holds the lock: a descriptor, or a Win32 handle; -1 for none.
    qintptr m_handle = -1;
};

} // namespace platform
