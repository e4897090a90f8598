#include "notes/SharedNotes.h"

#include "notes/DataManager.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"

#include <QLocale>
#include <QRegularExpression>

namespace notes {

namespace {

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

QString whoAndWhen(const notes::StepRevision &revision)
{
    // A file written by another tool may leave either out.
    const QString who =
        revision.changedBy.isEmpty() ? QStringLiteral("someone") : revision.changedBy;
    if (!revision.changedAt.isValid())
        return who + u" at an unknown time";
    return who + u" at " +
           QLocale().toString(revision.changedAt.toLocalTime(),
                              QStringLiteral("MMM d, yyyy h:mm AP"));
}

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
                if (!steps.contains(m_step) || !m_project)
                    return;
                const notes::StepState &now = m_project->steps().at(m_step - 1);
                if (!now.current)
                    return;
                Q_EMIT changedElsewhere(u"Changed by " + whoAndWhen(*now.current) +
                                            u" while you were writing",
                                        notesOf(now));
            });
}

void StepEdit::save(const QString &text)
{
    // A project closed meanwhile: the text goes wherever the notes go now.
    if (!m_project || !m_openedWith) {
        DataManager::saveNotes(m_step, text);
        return;
    }
    m_project->writeText(m_step, text, m_openedWith);
}

} // namespace notes
