#include "tools/DataManager.h"

#include "platform/PreferenceStore.h"
#include "tools/ContentsManager.h"

#include <QCoreApplication>

using platform::PreferenceStore;

namespace tools {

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

} // namespace

// Each operation opens the store first; the continuations run as the opening completes, so the
// operations reach the store in the order they were called. A StoreOpenError from the opening
// or a StoreTypeError from a read travels on in the returned future.
QFuture<QString> DataManager::getSavedNotes(int step)
{
    return PreferenceStore::open().then(
        qApp, [step](PreferenceStore *store) { return notesOf(*store, step); });
}

QFuture<QStringList> DataManager::getSavedNotesList()
{
    return PreferenceStore::open().then(qApp, [](PreferenceStore *store) {
        QStringList notes;
        notes.reserve(kStepCount);
        for (int step = 1; step <= kStepCount; ++step)
            notes.append(notesOf(*store, step));
        return notes;
    });
}

QFuture<void> DataManager::saveNotes(int step, const QString &notes)
{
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

} // namespace tools
