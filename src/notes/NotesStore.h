#pragma once

#include "notes/ProjectTypes.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace notes {

// Where the notes of the six steps are kept while the program runs: My notes in the preference
// store, or the open project's file. Both hold their notes in memory, answer reads from that
// copy, and rewrite their file on a later turn of the event loop after a write; DataManager
// hands every page's load and save to whichever of them is open, through this alone.
class NotesStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotesStore() override = default;
    Q_DISABLE_COPY_MOVE(NotesStore)

    // The step as the copy holds it now: its current text (none when never written), and in a
    // project who saved it and the versions in conflict. A step the store has no room for reads
    // as never written. Throws StoreTypeError when My notes hold something other than a text.
    virtual StepState readStep(int step) const = 0;

    // The copy holds `text` for the step from now on; the file is rewritten on a later turn, and
    // the future says whether it took the change. `base` is the step as the writer read it when
    // they began (readStep), by default as it is now: a store shared with others keeps both
    // versions when the step changed since; My notes, which nobody else edits, take the text.
    virtual QFuture<bool> writeStep(int step, const QString &text,
                                    const std::optional<StepState> &base = std::nullopt) = 0;

    // A rewrite still pending is done now: the program ends, or the store closes.
    virtual void flush() = 0;

Q_SIGNALS:
    // A rewrite did not reach the file; `reason` says why. The copy keeps the text.
    void saveFailed(const QString &reason);
    // These steps (1 to 6) hold other notes than before because of what was found on disk:
    // another window's or a colleague's save.
    void stepsChangedOnDisk(const QList<int> &steps);
};

// A step's notes as the notes dialog and the report show them: its text; for a step in
// conflict, every version one after the other, each under a line naming who saved it and when,
// so that the user sees both and keeps what they want. Plain text, like every note.
QString notesOf(const StepState &state);

// "<user> at <time>": who saved a version and when, in the user's local time.
QString whoAndWhen(const StepRevision &revision);

} // namespace notes
