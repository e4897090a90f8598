#pragma once

#include "platform/ProjectFile.h"
#include "platform/StoreFileOperations.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// How the steps of a file changed on disk meet the ones this window holds, step by step: `base`
// is what this window last read or wrote, `ours` what it holds now, `theirs` what the file holds
// now. Until steps edited on both sides are kept as conflicts, a step this window did not change
// takes the file's version, and one it changed keeps its own.
ProjectSteps mergeProjectSteps(const ProjectSteps &base, const ProjectSteps &ours,
                               const ProjectSteps &theirs);

// One open `.voq` file: its content in memory, read once when opened, and written back whole on
// a later turn of the event loop after every change. Before each write it reads the file again
// and merges what others saved since (a colleague's copy in a synced folder), so a save never
// takes back someone else's step. A file it cannot read is never written over.
class ProjectStore : public QObject {
    Q_OBJECT
public:
    // Reads the file at `path`; throws ProjectFileError with the reason when it cannot. Files
    // are reached through `operations` (the system's own when null). A file whose folder or
    // itself takes no writes opens read-only.
    static std::unique_ptr<ProjectStore>
    open(const QString &path, std::unique_ptr<StoreFileOperations> operations = nullptr);
    // Writes a new project file named `name` at `path`, holding `texts` (in step order; empty
    // ones are left out), and opens it; throws ProjectFileError when it cannot be written.
    static std::unique_ptr<ProjectStore>
    create(const QString &path, const QString &name, const QStringList &texts = {},
           std::unique_ptr<StoreFileOperations> operations = nullptr);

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
    // rewritten on a later turn, and the future says whether it took the change.
    QFuture<bool> writeText(int step, const QString &text);
    // A rewrite still pending is done now (as the program quits, or the project closes).
    void flush();

Q_SIGNALS:
    // A rewrite did not reach the file; `reason` says why.
    void saveFailed(const QString &reason);

private:
    ProjectStore(QString path, ProjectFile file, std::unique_ptr<StoreFileOperations> operations);

    void rewrite();
    // The file's bytes merged with this window's steps, or why none may be written.
    QString save();

    // State.
    QString m_path;
    ProjectFile m_file;
    ProjectSteps m_base; // the steps as this window last read or wrote them
    QString m_readOnlyReason;
    std::unique_ptr<StoreFileOperations> m_operations;
    std::shared_ptr<QPromise<bool>> m_pendingRewrite;
};

} // namespace platform
