#include "notes/DataManager.h"

#include "notes/NotesStore.h"
#include "notes/PreferenceStore.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"

#include <QCoreApplication>

namespace notes {

namespace {

template<typename T>
QFuture<T> readyFuture(T value)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    return QtFuture::makeReadyValueFuture(std::move(value));
#else
    return QtFuture::makeReadyFuture(std::move(value));
#endif
}

// The store the notes go to now, the one decision between the two: the open project, or My
// notes. A project is read when it opens and answers at once. My notes' store opens on a later
// turn, as the pages expect of it; openings complete in the order they were called, and so do
// the operations built on them. A StoreOpenError from the opening travels on in the future.
QFuture<NotesStore *> openStore()
{
    if (NotesStore *project = Projects::instance()->openProject())
        return readyFuture(project);
    return PreferenceStore::open().then([](PreferenceStore *store) -> NotesStore * {
        // A rewrite of My notes the file did not take would lose the notes at the next start,
        // so the user must hear of it. The project tells of its own through Projects.
        QObject::connect(store, &NotesStore::saveFailed, DataManager::events(),
                         &DataEvents::saveFailed, Qt::UniqueConnection);
        return store;
    });
}

} // namespace

// The continuations run as the store is handed over, with the application as their context:
// a StoreTypeError from a read travels on in the returned future.
QFuture<QString> DataManager::getSavedNotes(int step)
{
    return openStore().then(qApp,
                            [step](NotesStore *store) { return notesOf(store->readStep(step)); });
}

QFuture<QStringList> DataManager::getSavedNotesList()
{
    return openStore().then(qApp, [](NotesStore *store) {
        QStringList notes;
        notes.reserve(kProjectStepCount);
        for (int step = 1; step <= kProjectStepCount; ++step)
            notes.append(notesOf(store->readStep(step)));
        return notes;
    });
}

QFuture<void> DataManager::saveNotes(int step, const QString &notes)
{
    return saveNotes(step, notes, std::nullopt);
}

QFuture<void> DataManager::saveNotes(int step, const QString &notes,
                                     const std::optional<StepState> &base)
{
    // The caller is not kept waiting for the disk: the store's saveFailed tells of a rewrite
    // the file did not take.
    return openStore().then(
        qApp, [step, notes, base](NotesStore *store) { store->writeStep(step, notes, base); });
}

DataEvents *DataManager::events()
{
    static DataEvents events;
    return &events;
}

} // namespace notes
