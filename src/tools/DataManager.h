#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>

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

    // Called on the event loop whenever the file did not take a save.
    static void setSaveFailureHandler(std::function<void()> handler);
};
