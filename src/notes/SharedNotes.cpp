#include "notes/SharedNotes.h"

#include "notes/ProjectStore.h"
#include "notes/Projects.h"

#include <QLocale>
#include <QRegularExpression>

namespace notes {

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
