#include "notes/DataManager.h"

#include "notes/PreferenceStore.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "notes/SharedNotes.h"

#include <QCoreApplication>

using notes::PreferenceStore;
using notes::ProjectStore;

namespace notes {

namespace {

// The caller's index as given, unchecked: STEP_0 or STEP_7 are just other keys.
QString notesKey(int step)
{
    return u"STEP_" + QString::number(step);
}

QString notesOf(const PreferenceStore &store, int step)
{
    return store.readText(notesKey(step)).value_or(QString());
}

// A step in conflict shows every version, each marked with who saved it and when.
QString projectNotesOf(const ProjectStore &store, int step)
{
    if (step < 1 || step > notes::kProjectStepCount)
        return {};
    return notes::notesOf(store.steps().at(step - 1));
}

// The open project's store, handed on a later turn, as the preference store's opening is: every
// operation, whichever store it acts on, completes in the order it was called. The project is the
// one open when the operation was called; one closed in the meantime fails the operation.
QFuture<ProjectStore *> openProjectLater(ProjectStore *store)
{
    auto promise = std::make_shared<QPromise<ProjectStore *>>();
    QFuture<ProjectStore *> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        store,
        [promise, store] {
            promise->addResult(store);
            promise->finish();
        },
        Qt::QueuedConnection);
    // A store gone before its turn came never runs the call: the promise is then abandoned,
    // and its future is cancelled, which no continuation takes for a result.
    return future;
}

// A program without a notes layer (a tool, a test of My notes alone) has no project to open.
ProjectStore *openProject()
{
    const Projects *layer = Projects::instance();
    return layer ? layer->openProject() : nullptr;
}

} // namespace

// With a project open, each operation acts on it; otherwise on My notes.
// Each operation opens the store first; the continuations run as the opening completes, so the
// operations reach the store in the order they were called. A StoreOpenError from the opening
// or a StoreTypeError from a read travels on in the returned future.
QFuture<QString> DataManager::getSavedNotes(int step)
{
    if (ProjectStore *project = openProject())
        return openProjectLater(project).then(
            qApp, [step](ProjectStore *store) { return projectNotesOf(*store, step); });
    return PreferenceStore::open().then(
        qApp, [step](PreferenceStore *store) { return notesOf(*store, step); });
}

QFuture<QStringList> DataManager::getSavedNotesList()
{
    if (ProjectStore *project = openProject()) {
        return openProjectLater(project).then(qApp, [](ProjectStore *store) {
            QStringList notes;
            notes.reserve(kProjectStepCount);
            for (int step = 1; step <= kProjectStepCount; ++step)
                notes.append(projectNotesOf(*store, step));
            return notes;
        });
    }
    return PreferenceStore::open().then(qApp, [](PreferenceStore *store) {
        QStringList notes;
        notes.reserve(kProjectStepCount);
        for (int step = 1; step <= kProjectStepCount; ++step)
            notes.append(notesOf(*store, step));
        return notes;
    });
}

QFuture<void> DataManager::saveNotes(int step, const QString &notes)
{
    if (ProjectStore *project = openProject()) {
        // The project tells of a failed rewrite itself, with its reason (Projects::saveFailed).
        return openProjectLater(project).then(
            qApp, [step, notes](ProjectStore *store) { store->writeText(step, notes); });
    }
    return PreferenceStore::open().then(qApp, [step, notes](PreferenceStore *store) {
        // The caller is not kept waiting for the disk; but a rewrite the file did not take
        // would lose these notes at the next start, so the user must hear of it.
        store->writeText(notesKey(step), notes).then(events(), [](bool written) {
            if (!written)
                Q_EMIT events()->saveFailed();
        });
    });
}

DataEvents *DataManager::events()
{
    static DataEvents events;
    return &events;
}

} // namespace notes
