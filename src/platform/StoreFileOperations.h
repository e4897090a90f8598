#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <chrono>
#include <memory>

#if !defined(Q_OS_WIN)
#include <sys/types.h>
#endif

class QFileInfo;

namespace platform {

// The largest store file this program reads: no team writes a project, a conflict copy or
// preferences this large, and reading one whole could take all the machine's memory. A larger
// one is refused, unread.
inline constexpr qint64 kLargestStoreFile = qint64(256) * 1024 * 1024;

// Which file a name led to, as the system tells files apart (device and index number), so that
// the file acted on later can be checked to be the one read. Unknown (all zero) where the system
// gives none.
struct FileIdentity {
    quint64 device = 0;
    quint64 index = 0;

    bool isKnown() const { return device != 0 || index != 0; }
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The new content of a store file, written beside it and then renamed over it, so that the old
// file stays whole until the new one is complete. Where the file system allows (Linux, local
// disks) the new file has no name until it is complete; where it refuses (SMB, NFS) it is named
// by temporaryName(), which removeStaleTemporaries() recognises after a killed save (on Windows
// it is QSaveFile's, whose replace the checks for a held file rely on). Neither it nor the
// rename ever follows a link: a link, a folder or anything else at the file's name is refused,
// never written through. One rewrite each.
class StoreTemporary {
public:
    explicit StoreTemporary(const QString &path);
    // A temporary that was not committed is removed.
    ~StoreTemporary();
    Q_DISABLE_COPY_MOVE(StoreTemporary)

    enum class Naming {
        UnnamedFirst, // the system's unnamed temporary where it allows one
        Named,        // a named one, as on a share that refuses unnamed ones
    };
    // Each returns the empty text when it succeeded, otherwise the system's reason.
    QString open(Naming naming = Naming::UnnamedFirst);
    QString write(const QByteArray &bytes);
    QString flush();
    QString syncToDisk();
    QString commit();

    // The temporary's own name while it has one (a named one, or an unnamed one being renamed).
    QString temporaryPath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The name of a named temporary for the file `fileName`: ".~", the file's name, a dot, eight
// random letters and digits, and ".tmp": hidden, and starting with ".~", which several sync
// services leave unsynced. `random` is the eight characters.
QString temporaryName(QStringView fileName, QStringView random);
bool isTemporaryName(QStringView name, QStringView fileName);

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
    virtual QString openTemporary(StoreTemporary &file);
    virtual QString write(StoreTemporary &file, const QByteArray &bytes);
    virtual QString flush(StoreTemporary &file);
    // Onto the disk itself.
    virtual QString syncToDisk(StoreTemporary &file);
    // The rename over the old file.
    virtual QString commit(StoreTemporary &file);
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
    FileIdentity identity; // of the file read
};

// Why a file was refused unread: a link at its name, a folder or something else that is no file
// (a device, a pipe, a socket) in its place, or more bytes than kLargestStoreFile.
QString linkRefusedReason();
QString folderRefusedReason();
QString notAFileReason();
QString tooLargeReason(qint64 size);
// Which of those reasons the kind of `info` gives, for what is at a name and is no regular file;
// `info` is looked at, not followed, where it is a link.
QString notRegularReason(const QFileInfo &info);
#if !defined(Q_OS_WIN)
// The same from a file mode as lstat() or fstat() tells it.
QString notRegularReason(mode_t mode);
#endif

// Only "no such file" is absence: a file that is there but out of reach, a link, a directory or a
// FIFO in its place, or a file larger than kLargestStoreFile fail, unread, and never block. Only
// the file's own name is not followed when it is a link: the folders above it may be links.
// The bytes are read into `buffer`, whose room is used again: a caller that reads a large file
// again and again saves the system making fresh memory for it each time.
StoreFileRead readStoreFile(const QString &path, QByteArray buffer = {});

// Removes the regular files in `directory` that killed rewrites of `fileName` left behind, in a
// folder no other program writes to: every temporary named by temporaryName(), and those named
// as QSaveFile named them in earlier versions (the name, a dot and six ASCII letters).
void removeLeftoverTemporaries(const QString &directory, QStringView fileName);

// In a folder others write to as well (a shared project's): removes only the regular files named
// by temporaryName() for `fileName` that were last written at least `age` ago. A save under way
// writes its temporary within moments and renames it at once, on any machine, so a temporary
// left that long belongs to a save that was killed.
void removeStaleTemporaries(const QString &directory, QStringView fileName,
                            std::chrono::seconds age);
inline constexpr std::chrono::seconds kStaleTemporaryAge{10 * 60};

} // namespace platform
