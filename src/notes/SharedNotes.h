#pragma once

#include "notes/ProjectStore.h"
#include "notes/ProjectTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace notes {

// A step's notes as the notes dialog and the report show them: its text; for a step in
// conflict, every version one after the other, each under a line naming who saved it and when,
// so that the user sees both and keeps what they want. Plain text, like every note.
QString notesOf(const notes::StepState &state);

// "<user> at <time>": who saved a version and when, in the user's local time.
QString whoAndWhen(const notes::StepRevision &revision);

// What a notes dialog says above its input when its step in conflict is opened.
inline constexpr auto kConflictNotice =
    "These notes were saved in two places at once, and both versions are below. Keep what you "
    "want, then press Save.";

// A notes dialog's hold on its step while it is open, in a project: the step as it was when the
// dialog opened, so that a save after a colleague's is kept beside theirs rather than over it,
// and word of what arrives on disk meanwhile. With My notes there is nothing shared: saving is
// DataManager::saveNotes.
class StepEdit : public QObject {
    Q_OBJECT
public:
    explicit StepEdit(int step, QObject *parent = nullptr);

    bool isShared() const { return m_project != nullptr; }
    bool inConflict() const { return m_openedWith && !m_openedWith->conflicts.isEmpty(); }
    // The step as the dialog opened with it, in a project; nothing with My notes.
    const std::optional<notes::StepState> &openedWith() const { return m_openedWith; }

    // Hands the text to the store without waiting for the file.
    void save(const QString &text);

Q_SIGNALS:
    // The step changed on disk while the dialog was open. `line` is "Changed by <user> at
    // <time> while you were writing"; `notes` the step's notes now (notesOf).
    void changedElsewhere(const QString &line, const QString &notes);

private:
    const int m_step;
    QPointer<notes::ProjectStore> m_project;
    std::optional<notes::StepState> m_openedWith;
};

} // namespace notes
