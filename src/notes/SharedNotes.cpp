#include "notes/SharedNotes.h"

#include "notes/DataManager.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"

#include <QLocale>
#include <QPromise>

namespace notes {

namespace {

// A file written by another tool may leave the author out.
QString authorOf(const notes::StepRevision &revision)
{
    return revision.changedBy.isEmpty() ? QStringLiteral("someone") : revision.changedBy;
}

QString headingOf(const notes::StepRevision &revision)
{
    return u"\u2014 Version by " + whoAndWhen(revision) + u" \u2014";
}

} // namespace

QString notesOf(const notes::StepState &state)
{
    if (state.conflicts.isEmpty())
        return state.current ? state.current->text : QString();
    QStringList parts;
    if (state.current)
        parts.append(headingOf(*state.current) + u'\n' + state.current->text);
    for (const notes::StepRevision &conflict : state.conflicts)
        parts.append(headingOf(conflict) + u'\n' + conflict.text);
    return parts.join(QStringLiteral("\n\n"));
}

QList<notes::StepRevision> versionsOf(const notes::StepState &state)
{
    QList<notes::StepRevision> versions;
    if (state.current)
        versions.append(*state.current);
    versions.append(state.conflicts);
    return versions;
}

QString bothTexts(const notes::StepState &state)
{
    QStringList texts;
    for (const notes::StepRevision &version : versionsOf(state))
        texts.append(version.text);
    return texts.join(QStringLiteral("\n\n"));
}

QString whoAndWhen(const notes::StepRevision &revision)
{
    // A file written by another tool may leave either out.
    const QString who = authorOf(revision);
    if (!revision.changedAt.isValid())
        return who + u" at an unknown time";
    return who + u" at " +
           QLocale().toString(revision.changedAt.toLocalTime(),
                              QStringLiteral("MMM d, yyyy h:mm AP"));
}

StepEdit::StepEdit(int step, QObject *parent)
    : QObject(parent)
    , m_step(step)
    , m_project(Projects::instance()->openProject())
{
    if (!m_project || step < 1 || step > notes::kProjectStepCount)
        return;
    m_openedWith = m_project->steps().at(step - 1);
    connect(m_project, &notes::ProjectStore::stepsChangedOnDisk, this,
            [this](const QList<int> &steps) {
                if (steps.contains(m_step))
                    tellChange();
            });
}

void StepEdit::tellChange()
{
    if (!m_project)
        return;
    const notes::StepState &now = m_project->steps().at(m_step - 1);
    if (!now.current)
        return;
    Q_EMIT changedElsewhere(u"Changed by " + whoAndWhen(*now.current) + u" while you were writing",
                            notesOf(now));
}

void StepEdit::resumeFrom(const notes::ProjectStore *project,
                          const std::optional<notes::StepState> &base)
{
    if (!m_project || project != m_project.data() || !base || base == m_openedWith)
        return;
    m_openedWith = base;
    tellChange();
}

QFuture<QStringList> StepEdit::save(const QString &text)
{
    // A project closed meanwhile: the text goes wherever the notes go now.
    if (!m_project || !m_openedWith) {
        DataManager::saveNotes(m_step, text);
        QPromise<QStringList> none;
        none.start();
        none.addResult(QStringList());
        none.finish();
        return none.future();
    }
    const auto revisions = [](const notes::StepState &state) {
        QStringList revs;
        for (const notes::StepRevision &version : versionsOf(state))
            revs.append(version.rev);
        return revs;
    };
    const QStringList before = revisions(m_project->steps().at(m_step - 1));
    QFuture<bool> written = m_project->writeText(m_step, text, m_openedWith);
    // The save's own revision, the one the copy holds now and did not before; none when the
    // text was already there.
    QString mine;
    for (const QString &rev : revisions(m_project->steps().at(m_step - 1))) {
        if (!before.contains(rev))
            mine = rev;
    }
    // Asked once the file is written: a colleague's save may meet this one only on the disk.
    return written.then(m_project.data(), [project = m_project, step = m_step, mine](bool done) {
        // A save the file did not take is told of as such, not as a conflict.
        QStringList others;
        if (!done || !project || mine.isEmpty())
            return others;
        const notes::StepState &now = project->steps().at(step - 1);
        if (now.conflicts.isEmpty())
            return others;
        for (const notes::StepRevision &version : versionsOf(now)) {
            const QString who = authorOf(version);
            if (version.rev != mine && !others.contains(who))
                others.append(who);
        }
        return others;
    });
}

} // namespace notes
