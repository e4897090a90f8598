#pragma once

#include "notes/NotesStore.h"
#include "notes/ProjectTypes.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace notes {
class ProjectStore;
}

namespace ui {
class Navigator;
}

namespace screens {

// What a notes dialog closed without Save held: enough to open it again as it was. Kept in
// memory only, for as long as the notice offers it back.
struct AbandonedNotes {
    int step = 0;
    QString title;
    QString text;
    // In a project, the step as that dialog opened it, so a save after Undo still keeps what a
    // colleague saved meanwhile.
    std::optional<notes::StepState> openedWith;
    QPointer<notes::NotesStore> project;
};

// Long enough to notice what went and reach for it.
inline constexpr int kUndoVisibleMs = 10000;

// "Your changes to <step> were not saved", with "Undo", which opens the notes dialog again with
// the abandoned text (over the step's page, opened again if it has gone).
void offerUndo(ui::Navigator *navigator, const AbandonedNotes &notes);

// Once `others` arrives: when colleagues' versions stand beside the one just saved, a notice
// says so, and that the step's notes now ask for a choice.
void tellOfConflictingSave(ui::Navigator *navigator, const QString &title,
                           const QFuture<QStringList> &others);

} // namespace screens
