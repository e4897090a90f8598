#pragma once

#include "notes/ProjectTypes.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace notes {

// What the notes store has to tell the window, as signals: receivers that go away are simply
// disconnected, and nothing stays behind in a process-wide slot.
class DataEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // A save reached the in-memory copy but not the file.
    void saveFailed();
};

// The notes of the six steps, kept in the preference store under STEP_1 to STEP_6.
class DataManager {
public:
    DataManager() = delete;

    // The step's notes, or the empty text when none are stored.
    static QFuture<QString> getSavedNotes(int step);
    // Six texts in step order.
    static QFuture<QStringList> getSavedNotesList();
    // The six steps in step order as a report shows them: with a project open, as its file holds
    // them (who saved each version and when, every version of a step in conflict); with My
    // notes, each step's text alone (stepsOfMyNotes).
    static QFuture<QList<notes::StepState>> getSavedSteps();
    // Completes as soon as the in-memory copy holds the text; the file is written afterwards.
    static QFuture<void> saveNotes(int step, const QString &notes);

    // Emits on the event loop whenever the file did not take a save.
    static DataEvents *events();
};

} // namespace notes
