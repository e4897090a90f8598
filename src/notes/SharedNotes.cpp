#include "notes/SharedNotes.h"

#include "notes/DataManager.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPromise>
#include <QRegularExpression>

namespace notes {

namespace {

// A file written by another tool may leave the author out.
QString authorOf(const StepRevision &revision)
{
    return revision.changedBy.isEmpty() ? QStringLiteral("someone") : revision.changedBy;
}

} // namespace

QString changedAtText(const QDateTime &changedAt, const QLocale &locale)
{
    if (!changedAt.isValid())
        return {};
    // The locale's long date, as it orders and punctuates day, month and year, without the day
    // of the week and with the month's short name; then its short time.
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("^dddd[,\\s]*|[,\\s]*dddd"));
    dateFormat.remove(weekday);
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Hours and minutes: a few locales' short time has the seconds too.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[.:]ss?"));
    timeFormat.remove(seconds);
    const QDateTime local = changedAt.toLocalTime();
    return locale.toString(local.date(), dateFormat) + u", " +
           locale.toString(local.time(), timeFormat);
}

QList<notes::StepState> stepsOfMyNotes(const QStringList &texts)
{
    QList<notes::StepState> steps(notes::kProjectStepCount);
    for (int i = 0; i < notes::kProjectStepCount; ++i) {
        if (const QString text = texts.value(i); !text.isEmpty())
            steps[i].current = notes::StepRevision{text, {}, {}, {}, {}};
    }
    return steps;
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

StepEdit::StepEdit(int step, QObject *parent)
    : QObject(parent)
    , m_step(step)
    , m_store(Projects::instance()->openProject())
{
    if (!m_store || step < 1 || step > kProjectStepCount)
        return;
    m_openedWith = m_store->readStep(step);
    connect(m_store, &NotesStore::stepsChangedOnDisk, this, [this](const QList<int> &steps) {
        if (steps.contains(m_step))
            tellChange();
    });
}

std::optional<StepState> StepEdit::base() const
{
    // The store goes with its project: a project closed, or opened again since, is another.
    return m_store ? m_openedWith : std::nullopt;
}

void StepEdit::tellChange()
{
    if (!m_store)
        return;
    const StepState now = m_store->readStep(m_step);
    if (!now.current)
        return;
    Q_EMIT changedElsewhere(u"Changed by " + whoAndWhen(*now.current) + u" while you were writing",
                            notesOf(now));
}

void StepEdit::resumeFrom(const NotesStore *store, const std::optional<StepState> &base)
{
    if (!m_store || store != m_store.data() || !base || base == m_openedWith)
        return;
    m_openedWith = base;
    tellChange();
}

QFuture<QStringList> StepEdit::save(const QString &text)
{
    // A project closed meanwhile: the text goes wherever the notes go now.
    if (!m_store || !m_openedWith) {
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
    const QStringList before = revisions(m_store->readStep(m_step));
    // The open project's store, the one DataManager::saveNotes hands a save to: its own
    // future tells when the file took it, which the conflict's word waits for.
    QFuture<bool> written = m_store->writeStep(m_step, text, m_openedWith);
    // The save's own revision, the one the copy holds now and did not before; none when the
    // text was already there.
    QString mine;
    for (const QString &rev : revisions(m_store->readStep(m_step))) {
        if (!before.contains(rev))
            mine = rev;
    }
    // Asked once the file is written: a colleague's save may meet this one only on the disk.
    // The application as the context: the store may close before its file is written.
    return written.then(QCoreApplication::instance(),
                        [store = m_store, step = m_step, mine](bool done) {
                            // A save the file did not take is told of as such, not as a conflict.
                            QStringList others;
                            if (!done || !store || mine.isEmpty())
                                return others;
                            const StepState now = store->readStep(step);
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
