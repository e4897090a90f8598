#include "screens/NotesNotices.h"

#include "notes/DataManager.h"
#include "screens/NotesDialog.h"
#include "screens/StepScreen.h"
#include "ui/Navigator.h"
#include "ui/Notice.h"

#include <QCoreApplication>
#include <QPointer>

namespace screens {

namespace {

void reopen(ui::Navigator *navigator, const AbandonedNotes &notes)
{
    QWidget *top = navigator->top();
    if (auto *dialog = qobject_cast<NotesDialog *>(top)) {
        // The step's dialog opened again since, untouched: it takes the text back. One that
        // holds other edits is never written over; the way back stays on offer.
        if (dialog->step() == notes.step && !dialog->isEdited())
            dialog->restore(notes);
        else
            offerUndo(navigator, notes);
        return;
    }
    auto *page = qobject_cast<StepScreen *>(top);
    if (!page || page->step() != notes.step)
        StepScreen::start(top, notes.step);
    // As every opening: the stored notes afresh, so Save and the question on closing compare
    // the text with what the step holds now.
    QPointer<ui::Navigator> nav = navigator;
    notes::DataManager::getSavedNotes(notes.step)
        .then(QCoreApplication::instance(),
              [nav, notes](const QString &stored) {
                  if (!nav)
                      return;
                  auto *dialog = new NotesDialog(notes.step, notes.title, stored);
                  dialog->restore(notes);
                  nav->push(dialog, ui::Navigator::LayerKind::Overlay);
              })
        .onFailed(QCoreApplication::instance(), [nav, notes] {
            // The store could not be read: the text is not let go of.
            if (nav)
                offerUndo(nav, notes);
        });
}

} // namespace

void offerUndo(ui::Navigator *navigator, const AbandonedNotes &notes)
{
    QPointer<ui::Navigator> nav = navigator;
    navigator->showNotice(u"Your changes to " + notes.title + u" were not saved",
                          QStringLiteral("Undo"), [nav, notes] {
                              if (nav)
                                  reopen(nav, notes);
                          });
    navigator->notice()->keepFor(kUndoVisibleMs);
}

void tellOfConflictingSave(ui::Navigator *navigator, const QString &title,
                           const QFuture<QStringList> &others)
{
    // The application is the context, not the window: the save may reach the file only as the
    // program ends, after the window has gone (a continuation whose context is gone is an error
    // to Qt, not a no-op).
    QPointer<ui::Navigator> nav = navigator;
    QFuture<QStringList>(others).then(
        QCoreApplication::instance(), [nav, title](const QStringList &names) {
            if (names.isEmpty() || !nav)
                return;
            nav->showNotice(names.join(QStringLiteral(", ")) + u" saved " + title +
                            u" while you were writing. Both versions are kept: open its notes "
                            u"to choose.");
        });
}

} // namespace screens
