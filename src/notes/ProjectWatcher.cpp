#include "notes/ProjectWatcher.h"

#include "notes/ContentHash.h"

#include <QFileInfo>
#include <QHashFunctions>

#include <array>
#include <utility>

namespace notes {

ProjectWatcher::ProjectWatcher(const QString &path, QObject *parent)
    : ProjectWatcher(path, Timing{}, parent)
{}

ProjectWatcher::ProjectWatcher(const QString &path, Timing timing, QObject *parent)
    : QObject(parent)
    , m_path(QFileInfo(path).absoluteFilePath())
    , m_folder(QFileInfo(m_path).absolutePath())
    , m_timing(timing)
{
    // Coarse: a poll a few hundred milliseconds late does not matter, and lets the system
    // bundle its wake-ups with others.
    m_pollTimer.setTimerType(Qt::CoarseTimer);
    m_pollTimer.setInterval(m_timing.poll);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(m_timing.quiet);
    m_longestTimer.setSingleShot(true);
    m_longestTimer.setInterval(m_timing.longestWait);
    m_folderQuietTimer.setSingleShot(true);
    m_folderQuietTimer.setInterval(m_timing.quiet);

    connect(&m_pollTimer, &QTimer::timeout, this, &ProjectWatcher::poll);
    connect(&m_quietTimer, &QTimer::timeout, this, &ProjectWatcher::look);
    connect(&m_longestTimer, &QTimer::timeout, this, &ProjectWatcher::look);
    connect(&m_folderQuietTimer, &QTimer::timeout, this, &ProjectWatcher::folderChanged);
    if (m_timing.systemWatcher) {
        // A file replaced by a rename is a new file: its watch is gone with the old one.
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
            watchAgain();
            noteActivity();
        });
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            watchAgain();
            if (!m_stampValid || stampOfFile() != m_lastStamp)
                noteActivity();
            noteFolderActivity();
        });
        watchAgain();
    }
    m_lastFolderModified = folderModified();
    m_pollTimer.start();
}

void ProjectWatcher::setKnownContent(QByteArrayView bytes)
{
    setKnownHash(contentHash(bytes));
}

void ProjectWatcher::setKnownHash(const QByteArray &hash)
{
    m_knownHash = hash;
    m_reportedHash.clear();
}

void ProjectWatcher::checkNow()
{
    m_forced = true;
    noteActivity();
}

QByteArray ProjectWatcher::contentHash(QByteArrayView bytes)
{
    return notes::contentHash(bytes);
}

ProjectWatcher::Stamp ProjectWatcher::stampOfFile() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    return Stamp{true, info.size(), info.lastModified(),
                 info.fileTime(QFileDevice::FileMetadataChangeTime), info.birthTime()};
}

QDateTime ProjectWatcher::folderModified() const
{
    return QFileInfo(m_folder).lastModified();
}

void ProjectWatcher::watchAgain()
{
    if (!m_timing.systemWatcher)
        return;
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    if (!m_watcher.directories().contains(m_folder) && QFileInfo::exists(m_folder))
        m_watcher.addPath(m_folder);
}

// Each new sign of a write starts the quiet period again, within the longest wait.
void ProjectWatcher::noteActivity()
{
    m_quietTimer.start();
    if (!m_longestTimer.isActive())
        m_longestTimer.start();
}

void ProjectWatcher::noteFolderActivity()
{
    m_folderQuietTimer.start();
}

void ProjectWatcher::poll()
{
    watchAgain();
    if (const QDateTime folderTime = folderModified(); folderTime != m_lastFolderModified) {
        m_lastFolderModified = folderTime;
        noteFolderActivity();
    }
    const Stamp stamp = stampOfFile();
    const bool newActivity = stamp != std::exchange(m_polledStamp, stamp);
    // While a look is pending, only a new change puts it off: a writer still at work.
    if (m_quietTimer.isActive()) {
        if (newActivity)
            noteActivity();
        return;
    }
    const bool contentDue = ++m_pollsSinceContent >= m_timing.contentEvery;
    if (newActivity || contentDue || !m_stampValid || stamp != m_lastStamp)
        noteActivity();
    // The folder's time has millisecond steps here: two changes within one would hide the second.
    if (contentDue)
        noteFolderActivity();
}

void ProjectWatcher::look()
{
    m_quietTimer.stop();
    m_longestTimer.stop();
    m_pollsSinceContent = 0;

    const Stamp before = stampOfFile();
    ProjectFileSnapshot snapshot{platform::readStoreFile(m_path), {}};
    // Changed while it was read: a writer is still at it, so it is read again when done.
    if (const Stamp after = stampOfFile(); after != before) {
        m_stampValid = false;
        noteActivity();
        return;
    }
    m_lastStamp = before;
    m_stampValid = snapshot.read.status != platform::StoreFileRead::Status::Failed;
    switch (snapshot.read.status) {
    case platform::StoreFileRead::Status::Absent:
        snapshot.hash = QByteArrayLiteral("absent");
        break;
    case platform::StoreFileRead::Status::Failed:
        snapshot.hash = "failed: " + snapshot.read.reason.toUtf8();
        break;
    case platform::StoreFileRead::Status::Read:
        snapshot.hash = contentHash(snapshot.read.bytes);
        break;
    }

    const bool forced = std::exchange(m_forced, false);
    if (snapshot.hash == m_knownHash) {
        m_reportedHash.clear();
        return;
    }
    if (snapshot.hash == m_reportedHash && !forced)
        return;
    m_reportedHash = snapshot.hash;
    Q_EMIT fileChanged(snapshot);
}

} // namespace notes
