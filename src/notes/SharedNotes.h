#pragma once

#include "notes/ProjectStore.h"
#include "notes/ProjectTypes.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace notes {

// A step's notes as the report shows them: its text; for a step in conflict, every version one
// after the other, each under a line naming who saved it and when. Plain text, like every note.
QString notesOf(const notes::StepState &state);

// The step's versions, the current one first, as a notes dialog offers them to choose from.
QList<notes::StepRevision> versionsOf(const notes::StepState &state);

// Every version's text one after the other, a blank line between them, with nothing added: what
// "Keep both" keeps, and what a notes dialog opens with for a step in conflict.
QString bothTexts(const notes::StepState &state);

// "<user> at <time>": who saved a version and when, in the user's local time.
QString whoAndWhen(const notes::StepRevision &revision);

// What a notes dialog says above its input when its step in conflict is opened.
inline constexpr auto kConflictNotice =
    "These notes were saved in two places at once. Keep one version, keep both, or make one text "
    "of them below and press Save.";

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

    // The step as the dialog opened it; none with My notes.
    const std::optional<notes::StepState> &openedWith() const { return m_openedWith; }
    notes::ProjectStore *project() const { return m_project; }

    // Picks up an edit begun in an earlier dialog on the same project from the step as that one
    // opened it, so that what a colleague saved meanwhile is kept beside the text rather than
    // under it, and is told of at once.
    void resumeFrom(const notes::ProjectStore *project,
                    const std::optional<notes::StepState> &base);

    // Hands the text to the store without waiting for the file. The future tells, once the file
    // took the save, who saved the versions that now stand beside it as a conflict: none when
    // the save settled the step.
    QFuture<QStringList> save(const QString &text);

Q_SIGNALS:
    // The step changed on disk while the dialog was open. `line` is "Changed by <user> at
    // <time> while you were writing"; `notes` the step's notes now (notesOf).
    void changedElsewhere(const QString &line, const QString &notes);

private:
    void tellChange();

    const int m_step;
    QPointer<notes::ProjectStore> m_project;
    std::optional<notes::StepState> m_openedWith;
};

} // namespace notes
