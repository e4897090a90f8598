#pragma once

#include "notes/NotesStore.h"
#include "notes/ProjectTypes.h"

#include <QFuture>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace notes {

// When a version was saved, in the user's local time and written as `locale` writes a date and a
// time: "17 Dec 2026, 09:30" in British English, "Dec 17, 2026, 9:30 AM" in American. By default
// the system's locale, the user's own, whatever language the app's texts are in. The empty text
// when the file does not say.
QString changedAtText(const QDateTime &changedAt, const QLocale &locale = QLocale::system());

// My notes' six texts (in step order, missing ones empty) as a project's steps look: each text
// the current version of its step, with no author and no time; no version where it is empty.
QList<notes::StepState> stepsOfMyNotes(const QStringList &texts);

// The step's versions, the current one first, as a notes dialog offers them to choose from.
QList<notes::StepRevision> versionsOf(const notes::StepState &state);

// Every version's text one after the other, a blank line between them, with nothing added: what
// "Keep both" keeps, and what a notes dialog opens with for a step in conflict.
QString bothTexts(const notes::StepState &state);

// What a notes dialog says above its input when its step in conflict is opened.
inline constexpr auto kConflictNotice =
    "These notes were saved in two places at once. Keep one version, keep both, or make one text "
    "of them below and press Save.";

// A notes dialog's hold on its step while it is open, in a project: the step as it was when the
// dialog opened, which its save is made against (DataManager::saveNotes with base()), so that a
// save after a colleague's is kept beside theirs rather than over it; and word of what arrives
// on disk meanwhile. With My notes there is nothing shared, and no base.
class StepEdit : public QObject {
    Q_OBJECT
public:
    explicit StepEdit(int step, QObject *parent = nullptr);

    bool isShared() const { return m_store != nullptr; }
    bool inConflict() const { return m_openedWith && !m_openedWith->conflicts.isEmpty(); }

    // The step as the dialog opened with it, while the project it came from is still open;
    // nothing otherwise (My notes, a step out of range, a project closed meanwhile), and the
    // save then goes against the step as it is wherever the notes go now.
    std::optional<StepState> base() const;

    // The step as the dialog opened it; none with My notes.
    const std::optional<StepState> &openedWith() const { return m_openedWith; }
    NotesStore *store() const { return m_store; }

    // Picks up an edit begun in an earlier dialog on the same project from the step as that one
    // opened it, so that what a colleague saved meanwhile is kept beside the text rather than
    // under it, and is told of at once.
    void resumeFrom(const NotesStore *store, const std::optional<StepState> &base);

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
    QPointer<NotesStore> m_store;
    std::optional<StepState> m_openedWith;
};

} // namespace notes
