#pragma once

#include "notes/NotesStore.h"
#include "notes/ProjectTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace notes {

// What a notes dialog says above its input when its step in conflict is opened.
inline constexpr auto kConflictNotice =
    "These notes were saved in two places at once, and both versions are below. Keep what you "
    "want, then press Save.";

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

Q_SIGNALS:
    // The step changed on disk while the dialog was open. `line` is "Changed by <user> at
    // <time> while you were writing"; `notes` the step's notes now (notesOf).
    void changedElsewhere(const QString &line, const QString &notes);

private:
    const int m_step;
    QPointer<NotesStore> m_store;
    std::optional<StepState> m_openedWith;
};

} // namespace notes
