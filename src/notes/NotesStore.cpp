/*
 * Builds the plain text a step's notes show as, either the current text alone or, when versions
 * conflict, each version under a heading naming who saved it and when, joined by blank lines.
 */
#include "notes/NotesStore.h"

#include <QLocale>
#include <QStringList>

namespace notes {

namespace {

QString headingOf(const StepRevision &revision)
{
    return u"\u2014 Version by " + whoAndWhen(revision) + u" \u2014";
}

} // namespace

QString notesOf(const StepState &state)
{
    // Without conflicts no headings are added, and a step never written gives an empty string.
    if (state.conflicts.isEmpty())
        return state.current ? state.current->text : QString();
    QStringList parts;
    if (state.current)
        parts.append(headingOf(*state.current) + u'\n' + state.current->text);
    for (const StepRevision &conflict : state.conflicts)
        parts.append(headingOf(conflict) + u'\n' + conflict.text);
    // A current version plus one conflict gives "heading\ntext\n\nheading\ntext".
    return parts.join(QStringLiteral("\n\n"));
}

QString whoAndWhen(const StepRevision &revision)
{
    // A file written by another tool may leave either out.
    const QString who =
        revision.changedBy.isEmpty() ? QStringLiteral("someone") : revision.changedBy;
    // A version missing both its author and its time reads "someone at an unknown time".
    if (!revision.changedAt.isValid())
        return who + u" at an unknown time";
    return who + u" at " +
           QLocale().toString(revision.changedAt.toLocalTime(),
                              QStringLiteral("MMM d, yyyy h:mm AP"));
}

} // namespace notes
