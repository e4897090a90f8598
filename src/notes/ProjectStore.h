#pragma once

#include "notes/NotesStore.h"
#include "notes/ProjectFile.h"
#include "notes/ProjectWatcher.h"
#include "platform/HeldFile.h"
#include "platform/StoreFileOperations.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace notes {

// One open `.voq` file: its content in memory, read when opened, and written back whole on a
// later turn of the event loop after every change. Before each write it reads the file again
// and merges what others saved since (a colleague's copy in a synced folder) step by step
// (notes/ProjectMerge), so a save never takes back someone else's step and a step saved on
// both sides keeps both texts as a conflict. A file it cannot read is never written over.
//
// While open it watches the file (notes/ProjectWatcher): what others save is merged in as it
// arrives, and the conflict copies sync services leave beside it are merged in and then moved
// into a `.voq-merged` folder. A save that another program's hold on the file refuses is tried
// again for a few seconds (platform/HeldFile).
class ProjectStore : public NotesStore {
    Q_OBJECT
public:
    // Reads the file at `path`; throws ProjectFileError with the reason when it cannot. A path
    // that leads through links is followed once, here, to the file itself: from then on only
    // that regular file is read and written, and a link that takes its place is refused. Files
    // are reached through `operations` (the system's own when null). A file whose folder or
    // itself takes no writes opens read-only.
    static std::unique_ptr<ProjectStore>
    open(const QString &path, std::unique_ptr<platform::StoreFileOperations> operations = nullptr);
    // Writes a new project file named `name` at `path`, holding `texts` (in step order; empty
    // ones are left out), and opens it; throws ProjectFileError when it cannot be written.
    static std::unique_ptr<ProjectStore>
    create(const QString &path, const QString &name, const QStringList &texts = {},
           std::unique_ptr<platform::StoreFileOperations> operations = nullptr);

    // The system's name of the user running the program, as each saved step names its author.
    static QString userName();

    ~ProjectStore() override;
    Q_DISABLE_COPY_MOVE(ProjectStore)

    QString filePath() const { return m_path; }
    QString name() const { return m_file.name; }
    // Why saves cannot reach the file, or the empty text when they can.
    QString readOnlyReason() const { return m_readOnlyReason; }
    bool isReadOnly() const { return !m_readOnlyReason.isEmpty(); }

    const ProjectSteps &steps() const { return m_file.steps; }
    // The step's current text; the empty text when it was never written.
    QString text(int step) const;

    // The copy holds the text from now on, as a new revision by this user; the file is
    // rewritten on a later turn, and the future says whether it took the change. `editedFrom`
    // is the step as the user saw it when they began (by default, as it is now): when the step
    // changed since, both versions are kept as a conflict.
    QFuture<bool> writeText(int step, const QString &text,
                            const std::optional<StepState> &editedFrom = std::nullopt);
    // The project is called `name` from now on; the file is rewritten on a later turn, merged
    // as every save is, and the future says whether it took the change. A name a colleague gave
    // since this window last read the file gives way to this one; one given after that is taken,
    // as any change of theirs is.
    QFuture<bool> rename(const QString &name);
    // A rewrite still pending is done now (as the program quits, or the project closes).
    void flush() override;

    // NotesStore: a step is as steps() holds it, and a write is writeText's.
    StepState readStep(int step) const override;
    QFuture<bool> writeStep(int step, const QString &text,
                            const std::optional<StepState> &base = std::nullopt) override
    {
        return writeText(step, text, base);
    }

    // A look at the file and its folder soon, as when the window is activated.
    void checkForChanges();

    // The pace of watching and of trying again; tests only.
    void setWatchTiming(const ProjectWatcher::Timing &timing);
    void setHeldRetryTiming(const platform::HeldFileRetry::Timing &timing);

Q_SIGNALS:
    // Besides NotesStore's saveFailed and stepsChangedOnDisk (a colleague's save, a sync
    // client's delivery, a merged conflict copy):
    // The project has another name: given here, or by a colleague whose save arrived.
    void nameChanged();
    // Something in the project's folder named like one of its conflict copies, or the
    // `.voq-merged` folder, is not what the project may read or move (a link, a folder, a file
    // too large), and is left alone; `reason` says why. Told once for each.
    void fileLeftAlone(const QString &path, const QString &reason);

private:
    ProjectStore(QString path, ProjectFile file,
                 std::unique_ptr<platform::StoreFileOperations> operations);

    QFuture<bool> scheduleRewrite();
    void rewrite();
    void rewriteFinished(bool done);
    // The file's bytes merged with this window's steps, or why none may be written.
    QString save();
    platform::HeldFileRetry::Outcome attemptSave();
    void startWatching(const ProjectWatcher::Timing &timing);
    void takeFromDisk(const ProjectFileSnapshot &snapshot);
    void mergeConflictCopies();
    void moveMergedCopies();
    void leaveAlone(const QString &path, const QString &reason);
    // What the file holds as this window last read or wrote it.
    void knowContent(QByteArrayView bytes);
    // The same by the content's hash: a large project's file is hashed once a save.
    void knowHash(const QByteArray &hash);
    // Tells which steps this window now holds otherwise than `before`.
    void reportChanges(const ProjectSteps &before);

    // State.
    QString m_path;
    ProjectFile m_file; // its steps in the merge's order (canonicalSteps)
    QString m_baseName; // the name as this window last read or wrote it
    QString m_readOnlyReason;
    std::unique_ptr<platform::StoreFileOperations> m_operations;
    std::shared_ptr<QPromise<bool>> m_pendingRewrite;
    std::shared_ptr<QPromise<bool>> m_rewriteUnderWay; // while the held file is tried again
    QString m_saveError;
    QByteArray m_knownHash; // of the file's bytes as last read or written here
    // The room of the last save's reading and writing, used again: a large project's save
    // would otherwise make the system clear megabytes of fresh memory every time.
    QByteArray m_readBuffer;
    QByteArray m_writeBuffer;
    bool m_saveHeld = false;
    QStringList m_mergedCopies; // merged in, moved away once a save holds them
    QHash<QString, platform::FileIdentity> m_mergedCopyFiles; // which file each merged copy was
    QSet<QString> m_leftAlone;                                // told already: path and reason

    // Parts.
    std::unique_ptr<ProjectWatcher> m_watcher;
    platform::HeldFileRetry m_retry;
};

} // namespace notes
