#pragma once

#include <QFuture>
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
    // Completes as soon as the in-memory copy holds the text; the file is written afterwards.
    static QFuture<void> saveNotes(int step, const QString &notes);

    // Emits on the event loop whenever the file did not take a save.
    static DataEvents *events();
};

} // namespace notes
