#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QSaveFile;

namespace platform {

// The steps of a rewrite of the store's file that the system can refuse, one call each, so that a
// test can make any of them fail as a full or failing disk would. Each returns the empty text
// when the step succeeded, otherwise the system's reason.
class StoreFileOperations {
public:
    StoreFileOperations() = default;
    virtual ~StoreFileOperations() = default;
    Q_DISABLE_COPY_MOVE(StoreFileOperations)

    // The directory and every missing one above it; the reason names the one that failed.
    virtual QString makeDirectories(const QString &path);
    virtual QString openTemporary(QSaveFile &file);
    virtual QString write(QSaveFile &file, const QByteArray &bytes);
    virtual QString flush(QSaveFile &file);
    // Onto the disk itself: QSaveFile syncs too, but does not look at the result.
    virtual QString syncToDisk(QSaveFile &file);
    // The rename over the old file.
    virtual QString commit(QSaveFile &file);
    // Whether a new file could take the place of `path`: the file, when there is one, and its
    // folder both take writes. The empty text when so, otherwise why not.
    virtual QString replaceableReason(const QString &path);
    // After a refused step: whether another program holds the file, so that trying again in a
    // moment may succeed (see isHeldByAnotherProgram).
    virtual bool isHeld(const QString &path);
};

// Replaces the file at `path` with `bytes` through `operations`: the old file stays whole until
// the new one is complete and on the disk. The empty text on success, otherwise which step
// failed and the system's reason.
QString replaceFile(StoreFileOperations &operations, const QString &path, const QByteArray &bytes);

// What looking at the store's file found.
struct StoreFileRead {
    enum class Status {
        Absent, // it does not exist, and nothing else went wrong
        Read,   // bytes holds its whole content
        Failed, // it could not be looked at or read: reason says why
    };
    Status status = Status::Failed;
    QByteArray bytes;
    QString reason;
};

// Only "no such file" is absence: a file that is there but out of reach, a loop of links, a
// directory or a FIFO in its place fail, and never block.
// The bytes are read into `buffer`, whose room is used again: a caller that reads a large file
// again and again saves the system making fresh memory for it each time.
StoreFileRead readStoreFile(const QString &path, QByteArray buffer = {});

// Removes the regular files in `directory` named as QSaveFile names its temporaries for
// `fileName` (the name, a dot and six ASCII letters), which a killed rewrite leaves behind.
void removeLeftoverTemporaries(const QString &directory, QStringView fileName);

} // namespace platform
