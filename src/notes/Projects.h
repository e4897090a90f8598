#pragma once

#include "notes/ProjectStore.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace notes {

// A project the user opened before, as the recent list shows it.
struct RecentProject {
    QString path; // absolute, with the system's separators as Qt writes them ('/')
    QString name; // the project's name when it was last open

    friend bool operator==(const RecentProject &, const RecentProject &) = default;
};

// What the notes are kept in: the open project, or, with none, "My notes" in the preference
// store. Also the list of recently opened projects and the one to reopen at the next start,
// kept in the app's own settings, never among the notes.
//
// The notes layer of the process: at most one exists at a time, and its owner decides when the
// program ends. The window owns the program's (MyApp); a test, the gallery or a benchmark that
// works on the notes without a window, or across several windows, makes one of its own first.
class Projects : public QObject {
    Q_OBJECT
public:
    static constexpr auto kMyNotes = "My notes";
    static constexpr int kRecentLimit = 8;
    static constexpr auto kFileFilter = "VOQ Guide projects (*.voq)";

    Projects();
    // Writes what is still on its way (flush()), then closes the open project.
    ~Projects() override;
    Q_DISABLE_COPY_MOVE(Projects)

    // The one that exists now; null while there is none.
    static Projects *instance();

    // Writes every save still on its way now, to the open project's file and to My notes in the
    // preference store: the program is about to end and will not reach the turn they were
    // queued for.
    void flush();

    // `name` as a file name on every system: the characters Windows, macOS or Linux refuse in a
    // name become '_', trailing dots and spaces go, and Windows' device names (CON, LPT1, ...)
    // take a '_'; "Project" when nothing is left.
    static QString safeFileName(const QString &name);

    // The open project, or null while My notes are shown.
    notes::ProjectStore *openProject() const { return m_open.get(); }
    // The open project's name; the empty text with My notes.
    QString projectName() const;
    // What the user is working on: the project's name, or "My notes".
    QString displayName() const;

    // Each of these returns nothing when it succeeded, otherwise what went wrong; on failure
    // the project that was open stays open and no file is written over.
    // Opens the project file at `path`. The file already open stays as it is.
    std::optional<notes::ProjectFileError> tryOpen(const QString &path);
    // Makes a new, empty project file named `name` at `path` and opens it.
    std::optional<notes::ProjectFileError> tryCreate(const QString &path, const QString &name);
    // Copies My notes into a new project file, which then opens; My notes stay as they are.
    // Fails (the future's exception) when My notes cannot be read.
    QFuture<std::optional<notes::ProjectFileError>> trySaveMyNotesAs(const QString &path,
                                                                     const QString &name);
    // The same, saying only the reason: the empty text when it succeeded. This is the user's
    // open (the menu, a file dropped on the window, a later start's request): its outcome is
    // announced by openAnswered() too, for the window to show.
    QString open(const QString &path);
    QString create(const QString &path, const QString &name);
    QFuture<QString> saveMyNotesAs(const QString &path, const QString &name);
    // Names the open project `name` (without the spaces around it), saved into its file as
    // every change is. With `renameFile`, the file is renamed after it too, in its own folder,
    // unless another file there has that name; the recent list follows it.
    QString rename(const QString &name, bool renameFile);
    // Where the open project's file would go when it is renamed after `name`.
    QString renamedFilePath(const QString &name) const;
    // Back to My notes.
    void showMyNotes();

    // Most recent first; those that are gone stay until removed.
    QList<RecentProject> recent() const;
    void forget(const QString &path);

    // At start: the project that was open when the program last ended (nothing when it was My
    // notes, or when it opens); when it cannot be opened, its path and the reason, and My
    // notes are shown.
    struct Failure {
        QString path;
        QString reason;
        notes::ProjectFileError error;
    };
    std::optional<Failure> reopenLast();

    // Every project opened from now on reaches its file through operations made by `factory`;
    // an empty function restores the system's. Tests only.
    void setFileOperationsFactoryForTesting(
        std::function<std::unique_ptr<platform::StoreFileOperations>()> factory);
    // Closes the open project, saving what is pending, as the end of a run would. Tests only.
    void resetForTesting();

Q_SIGNALS:
    // Another project, or My notes, is now open.
    void openProjectChanged();
    // open() was asked for `path`: with `error`, it could not be opened and the project that was
    // open stays open; without, it is the open project now (newly, or already before).
    void openAnswered(const QString &path, const std::optional<notes::ProjectFileError> &error);
    // The open project has another name: renamed here, or by a colleague.
    void openProjectRenamed();
    // A save did not reach the open project's file; `reason` says why.
    void saveFailed(const QString &reason);
    // Notes of these steps (1 to 6) arrived on disk in the open project: a colleague's save,
    // a sync client's delivery, a merged conflict copy.
    void notesArrived(const QList<int> &steps);
    // `count` conflict copies of the open project were merged into it and put away in its
    // `.voq-merged` folder.
    void conflictCopiesMerged(int count);
    // Something in the open project's folder was not read or moved, and is left alone (a link
    // named like a conflict copy, a copy too large); `reason` says why.
    void fileLeftAlone(const QString &path, const QString &reason);

private:
    std::optional<notes::ProjectFileError> createWith(const QString &path, const QString &name,
                                                      const QStringList &notes);
    void setOpen(std::unique_ptr<notes::ProjectStore> store);
    void remember(const QString &path, const QString &name);
    std::unique_ptr<platform::StoreFileOperations> makeOperations() const;

    // State.
    std::unique_ptr<notes::ProjectStore> m_open;
    std::function<std::unique_ptr<platform::StoreFileOperations>()> m_operationsFactory;
};

} // namespace notes
