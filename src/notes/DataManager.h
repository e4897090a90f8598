#pragma once

#include "notes/ProjectTypes.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace notes {

// What the notes store has to tell the window, as signals: receivers that go away are simply
// disconnected, and nothing stays behind in a process-wide slot.
class DataEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // A save to My notes reached the in-memory copy but not the file. (The open project tells
    // of its own, with the reason: Projects::saveFailed.)
    void saveFailed();
};

// The notes of the six steps, in whichever store is open (NotesStore): the open project, or My
// notes, kept in the preference store under STEP_1 to STEP_6. Every page's load and save comes
// through here.
class DataManager {
public:
    DataManager() = delete;

    // The step's notes, or the empty text when none are stored; a step in conflict reads as
    // every version (notesOf).
    static QFuture<QString> getSavedNotes(int step);
    // Six texts in step order.
    static QFuture<QStringList> getSavedNotesList();
    // Completes as soon as the in-memory copy holds the text; the file is written afterwards.
    static QFuture<void> saveNotes(int step, const QString &notes);
    // The same, made against `base`: the step as the user saw it when they began to edit it
    // (StepEdit::base), so that what a colleague saved meanwhile stays beside it.
    static QFuture<void> saveNotes(int step, const QString &notes,
                                   const std::optional<StepState> &base);

    // Emits on the event loop whenever the file did not take a save.
    static DataEvents *events();
};

} // namespace notes
