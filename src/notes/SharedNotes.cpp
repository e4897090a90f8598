#include "notes/SharedNotes.h"

#include "notes/ProjectStore.h"
#include "notes/Projects.h"

namespace notes {

StepEdit::StepEdit(int step, QObject *parent)
    : QObject(parent)
    , m_step(step)
    , m_store(Projects::instance()->openProject())
{
    if (!m_store || step < 1 || step > kProjectStepCount)
        return;
    m_openedWith = m_store->readStep(step);
    connect(m_store, &NotesStore::stepsChangedOnDisk, this, [this](const QList<int> &steps) {
        if (!steps.contains(m_step) || !m_store)
            return;
        const StepState now = m_store->readStep(m_step);
        if (!now.current)
            return;
        Q_EMIT changedElsewhere(
            u"Changed by " + whoAndWhen(*now.current) + u" while you were writing", notesOf(now));
    });
}

std::optional<StepState> StepEdit::base() const
{
    // The store goes with its project: a project closed, or opened again since, is another.
    return m_store ? m_openedWith : std::nullopt;
}

} // namespace notes
