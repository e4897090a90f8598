#pragma once

#include "platform/StoreFileOperations.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace notes {

// What the project's file held when the watcher looked.
struct ProjectFileSnapshot {
    platform::StoreFileRead read; // Absent, Read with its bytes, or Failed with the reason
    QByteArray hash;              // of what was seen: the content, or the absence or failure itself
};

// Notices when a project's file changes under a running window, whoever changed it: a colleague's
// window on the same share, a sync client delivering a copy, a user's editor. The system's
// watcher on the file and on its folder answers at once where it works; a poll of the file's
// size, times and, now and then, its content covers network and sync folders where it does not;
// and the window asks for a look when it is activated. A burst of writes is waited out before
// the file is read, and what this window wrote or took itself is recognised by its hash.
//
// The watcher only reports: the owner reads the snapshot strictly, and one it cannot use (cut
// short, half written, not a project) it simply does not make known. The watcher then reports
// again once the file changes, so a writer that is still busy is read once more when it is done.
class ProjectWatcher : public QObject {
    Q_OBJECT
public:
    struct Timing {
        // Between looks at the file's size and times. Each look is one stat of the file and one
        // of its folder: nothing that shows on an idle machine.
        std::chrono::milliseconds poll{2000};
        // A burst of writes is over when the file has been left alone this long.
        std::chrono::milliseconds quiet{300};
        // A writer that never pauses is read anyway after this long.
        std::chrono::milliseconds longestWait{3000};
        // Every so many polls the content is read and hashed even though the size and the
        // times look the same: a share's cached attributes, or a coarse clock, can hide a change.
        int contentEvery = 15;
        // Off in tests of the poll alone, as on a share where the system's watcher sees nothing.
        bool systemWatcher = true;
    };

    explicit ProjectWatcher(const QString &path, QObject *parent = nullptr);
    ProjectWatcher(const QString &path, Timing timing, QObject *parent = nullptr);

    QString path() const { return m_path; }

    // What this window holds of the file, because it read and took it or wrote it: while the
    // file holds exactly this, nothing is reported.
    void setKnownContent(QByteArrayView bytes);
    // The same by its contentHash, where the caller has it already.
    void setKnownHash(const QByteArray &hash);

    // A look soon, as when the window is activated; what it finds is reported even when it was
    // reported before and not taken.
    void checkNow();

    static QByteArray contentHash(QByteArrayView bytes);

Q_SIGNALS:
    // The file has held something other than the known content for a moment.
    void fileChanged(const notes::ProjectFileSnapshot &snapshot);
    // Something in the folder changed: a sync service may have left a conflict copy.
    void folderChanged();

private:
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QDateTime metadataChanged;
        QDateTime born;

        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    Stamp stampOfFile() const;
    QDateTime folderModified() const;
    void watchAgain();
    void noteActivity();
    void noteFolderActivity();
    void poll();
    void look();

    QString m_path;
    QString m_folder;
    Timing m_timing;

    // Parts.
    QFileSystemWatcher m_watcher;
    QTimer m_pollTimer;
    QTimer m_quietTimer;
    QTimer m_longestTimer;
    QTimer m_folderQuietTimer;

    // State.
    QByteArray m_knownHash;
    QByteArray m_reportedHash; // reported and not (yet) made known
    Stamp m_lastStamp;         // as of the last look at the content
    Stamp m_polledStamp;       // as of the last poll
    bool m_stampValid = false;
    QDateTime m_lastFolderModified;
    int m_pollsSinceContent = 0;
    bool m_forced = false;
};

} // namespace notes
