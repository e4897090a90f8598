#pragma once

#include "notes/JsonObjectText.h"
#include "notes/NotesStore.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

namespace platform {
struct StoreLocation;
class StoreFileOperations;
} // namespace platform

namespace notes {

// The store could not be opened: a file that is there but cannot be read, not UTF-8, not a JSON
// object, a directory that cannot be made or searched.
class StoreOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An entry holds a value that is not a text.
class StoreTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the entries live between runs. The store holds them as one JSON object whose member
// names carry the prefix, each member as the text it was read as; a backend loads and saves that
// object as a whole.
class PreferenceBackend {
public:
    PreferenceBackend() = default;
    virtual ~PreferenceBackend() = default;
    Q_DISABLE_COPY_MOVE(PreferenceBackend)

    // Every entry, whatever its name or type; throws StoreOpenError when they cannot be read.
    virtual JsonObjectText load() = 0;
    // What the entries are now, read again just before a rewrite, for it to merge with: nothing
    // when they are as this backend last loaded or saved them, or hold nothing at all (a file
    // gone or empty, whose loss must not take the in-memory entries with it). Throws
    // StoreOpenError when they cannot be read, and then nothing may be written over them.
    virtual std::optional<JsonObjectText> reread() = 0;
    // Persists all of the entries. False, after one line on standard error, when it could not.
    virtual bool save(const JsonObjectText &entries) = 0;
    // Around each reread(), merge and save(): another process's rewrite of the same entries
    // waits meanwhile, so that neither writes over what the other has just saved. Nothing by
    // default, for a backend whose system does that itself.
    virtual void beginRewrite() {}
    virtual void endRewrite() {}
};

// The JSON file in the given per-user directory (Windows and Linux), reached through
// `operations` (the system's own when null).
std::unique_ptr<PreferenceBackend>
makeJsonFileBackend(const platform::StoreLocation &location,
                    std::unique_ptr<platform::StoreFileOperations> operations = nullptr);
// A settings object made by `makeSettings` for every load and save (the system's own facility on
// the other systems; an INI file in tests).
std::unique_ptr<PreferenceBackend>
makeSettingsBackend(std::function<std::unique_ptr<QSettings>()> makeSettings);

// The one key-value preference store of the process. Entries are read from an in-memory copy;
// a write updates the copy at once and rewrites the whole file on a later turn of the event
// loop. On Windows and Linux the file is `preferences.json`, a compact UTF-8 JSON object whose
// member names are `voq.` + key; elsewhere the system's own preference facility holds them.
//
// Another writer may share the file: a second copy that slipped past the single-instance guard,
// or a second machine on the same network home. So each rewrite first reads the file again and
// starts from what it holds now; only the entries written here since the last rewrite replace
// theirs, and the merged whole becomes the in-memory copy. A file that cannot be read then is
// never written over: the rewrite fails and the next one tries again.
//
// As My notes' NotesStore, step n is the entry STEP_n (the index as given, unchecked).
class PreferenceStore : public NotesStore {
    Q_OBJECT
public:
    static constexpr QStringView kPrefix = u"voq.";
    static constexpr QStringView kFileName = u"preferences.json";

    // Completes on a later turn with the open store, or fails with StoreOpenError. A failed
    // opening is not remembered: the next call tries again and reads the file afresh.
    static QFuture<PreferenceStore *> open();

    // No value for an absent key; throws StoreTypeError when the entry is not a text.
    std::optional<QString> readText(const QString &key) const;

    // The copy holds the text from now on; the future says whether the file took it.
    QFuture<bool> writeText(const QString &key, const QString &value);

    // The key of a step's notes: "STEP_" and the index as given, so STEP_0 or STEP_7 are just
    // other keys.
    static QString stepKey(int step);

    // NotesStore. A step holds no author or versions here; its base is not looked at, since
    // nobody else edits My notes in this run, and what another process saved to other entries
    // is kept by the rewrite's merge.
    StepState readStep(int step) const override;
    QFuture<bool> writeStep(int step, const QString &text,
                            const std::optional<StepState> &base = std::nullopt) override;
    void flush() override;

    // Does the rewrite still queued, if any, now: the program is about to end (a signal, a
    // display that went away, exit()) and will not reach the turn it was queued for.
    static void flushPendingWrites();

    // Forgets the open store as a restart of the program would: a rewrite still pending is
    // done first, as it is when the program quits. Tests only.
    static void resetForTesting();

    // Every later opening loads from a backend made by `factory`; an empty function restores
    // the backend of this system. Tests only.
    static void
    setBackendFactoryForTesting(std::function<std::unique_ptr<PreferenceBackend>()> factory);

    ~PreferenceStore() override;

private:
    PreferenceStore(std::unique_ptr<PreferenceBackend> backend, JsonObjectText entries);
    Q_DISABLE_COPY_MOVE(PreferenceStore)

    void rewrite();
    // Why the file could not be read again or written; the empty text when it took the copy.
    // The steps whose notes another writer changed meanwhile go to `arrived`.
    QString mergeAndSave(QList<int> *arrived);

    std::unique_ptr<PreferenceBackend> m_backend;
    JsonObjectText m_entries;
    // The member names written here that no rewrite has persisted yet.
    QSet<QString> m_unsaved;
    // Shared by every write since the last rewrite: one rewrite answers them all.
    std::shared_ptr<QPromise<bool>> m_pendingRewrite;
};

} // namespace notes
