#include "platform/ProjectMerge.h"

#include <QUuid>

#include <algorithm>
#include <tuple>

namespace platform {

namespace {

// A revision without a rev (a file written by hand or by another tool) is known only by what
// it holds.
bool sameRevision(const StepRevision &a, const StepRevision &b)
{
    if (!a.rev.isEmpty() && !b.rev.isEmpty())
        return a.rev == b.rev;
    return a.rev == b.rev && a.text == b.text && a.changedBy == b.changedBy &&
           a.changedAt == b.changedAt;
}

QList<StepRevision> revisionsOf(const StepState &state)
{
    QList<StepRevision> all;
    all.reserve(state.conflicts.size() + 1);
    if (state.current)
        all.append(*state.current);
    all.append(state.conflicts);
    return all;
}

bool holds(const QList<StepRevision> &revisions, const StepRevision &revision)
{
    return std::any_of(revisions.cbegin(), revisions.cend(),
                       [&revision](const StepRevision &r) { return sameRevision(r, revision); });
}

// Which one is current does not matter: two sides holding the same conflict agree.
bool sameState(const StepState &a, const StepState &b)
{
    const QList<StepRevision> ra = revisionsOf(a);
    const QList<StepRevision> rb = revisionsOf(b);
    return std::all_of(ra.cbegin(), ra.cend(),
                       [&rb](const StepRevision &r) { return holds(rb, r); }) &&
           std::all_of(rb.cbegin(), rb.cend(),
                       [&ra](const StepRevision &r) { return holds(ra, r); });
}

// Every revision of `older` is in `newer` or was edited into one of its revisions. A revision
// without a rev has no ancestry to look at, so it never counts against.
bool descendsFrom(const StepState &newer, const StepState &older)
{
    const QList<StepRevision> fresh = revisionsOf(newer);
    const QList<StepRevision> old = revisionsOf(older);
    return std::all_of(old.cbegin(), old.cend(), [&fresh](const StepRevision &r) {
        return r.rev.isEmpty() || holds(fresh, r) ||
               std::any_of(fresh.cbegin(), fresh.cend(),
                           [&r](const StepRevision &f) { return isAncestorOf(r, f); });
    });
}

bool isEmpty(const StepState &state)
{
    return !state.current && state.conflicts.isEmpty();
}

// Appends revs once each, most recent first, up to the bound.
class HistoryBuilder {
public:
    explicit HistoryBuilder(QString own)
        : m_own(std::move(own))
    {}

    void add(const QString &rev)
    {
        if (!rev.isEmpty() && rev != m_own && m_history.size() < kStepHistoryLimit &&
            !m_history.contains(rev))
            m_history.append(rev);
    }

    // Parents first, then their histories level by level, so that every parent keeps its
    // nearest ancestors within the bound.
    void addLineage(const QList<StepRevision> &parents)
    {
        qsizetype depth = 0;
        for (const StepRevision &parent : parents) {
            add(parent.rev);
            depth = std::max(depth, parent.history.size());
        }
        for (qsizetype level = 0; level < depth; ++level) {
            for (const StepRevision &parent : parents) {
                if (level < parent.history.size())
                    add(parent.history.at(level));
            }
        }
    }

    QStringList take() { return std::move(m_history); }

private:
    QString m_own;
    QStringList m_history;
};

bool savedEarlier(const StepRevision &a, const StepRevision &b)
{
    return std::tie(a.changedAt, a.rev) < std::tie(b.changedAt, b.rev);
}

// The revisions, in order of preference, as one step: each once, without the superseded ones,
// texts that are the same collapsed into one.
StepState settle(const QList<StepRevision> &ordered)
{
    QList<StepRevision> live;
    for (const StepRevision &revision : ordered) {
        if (holds(live, revision))
            continue;
        const bool superseded =
            std::any_of(ordered.cbegin(), ordered.cend(), [&revision](const StepRevision &other) {
                return isAncestorOf(revision, other);
            });
        if (!superseded)
            live.append(revision);
    }

    QList<StepRevision> result;
    for (qsizetype i = 0; i < live.size(); ++i) {
        const QString &text = live.at(i).text;
        const bool collapsed =
            std::any_of(live.cbegin(), live.cbegin() + i,
                        [&text](const StepRevision &r) { return r.text == text; });
        if (collapsed)
            continue;
        QList<StepRevision> same;
        std::copy_if(live.cbegin() + i, live.cend(), std::back_inserter(same),
                     [&text](const StepRevision &r) { return r.text == text; });
        if (same.size() == 1) {
            result.append(same.first());
            continue;
        }
        StepRevision keeper = *std::min_element(same.cbegin(), same.cend(), savedEarlier);
        HistoryBuilder history(keeper.rev);
        for (const StepRevision &r : same)
            history.add(r.rev);
        for (const QString &rev : std::as_const(keeper.history))
            history.add(rev);
        history.addLineage(same);
        keeper.history = history.take();
        result.append(keeper);
    }

    StepState state;
    if (!result.isEmpty()) {
        state.current = result.takeFirst();
        state.conflicts = std::move(result);
    }
    return state;
}

StepState unite(const StepState &first, const StepState &second)
{
    QList<StepRevision> ordered;
    if (first.current)
        ordered.append(*first.current);
    if (second.current)
        ordered.append(*second.current);
    ordered.append(first.conflicts);
    ordered.append(second.conflicts);
    return settle(ordered);
}

} // namespace

bool isAncestorOf(const StepRevision &older, const StepRevision &newer)
{
    return !older.rev.isEmpty() && newer.history.contains(older.rev);
}

StepState mergeStep(const StepState &base, const StepState &ours, const StepState &theirs)
{
    if (sameState(ours, theirs) || sameState(theirs, base))
        return ours;
    if (sameState(ours, base)) {
        // A removal carries no ancestry; this app never removes a step, so one on disk was
        // meant by whoever made it.
        if (isEmpty(theirs) || descendsFrom(theirs, ours))
            return theirs;
        // Written from a copy that never saw ours: a second writer raced us, or a sync client
        // delivered an old file over a newer one.
        return unite(ours, theirs);
    }
    if (isEmpty(ours))
        return theirs;
    if (isEmpty(theirs))
        return ours;
    return unite(ours, theirs);
}

ProjectSteps mergeSteps(const ProjectSteps &base, const ProjectSteps &ours,
                        const ProjectSteps &theirs)
{
    ProjectSteps merged;
    for (int i = 0; i < kProjectStepCount; ++i)
        merged.at(i) = mergeStep(base.at(i), ours.at(i), theirs.at(i));
    return merged;
}

StepState mergeConflictCopyStep(const StepState &project, const StepState &copy)
{
    if (sameState(project, copy) || isEmpty(copy))
        return project;
    return unite(project, copy);
}

ProjectSteps mergeConflictCopy(const ProjectSteps &project, const ProjectSteps &copy)
{
    ProjectSteps merged;
    for (int i = 0; i < kProjectStepCount; ++i)
        merged.at(i) = mergeConflictCopyStep(project.at(i), copy.at(i));
    return merged;
}

StepState savedStep(const StepState &state, StepRevision revision)
{
    if (state.conflicts.isEmpty() && state.current && state.current->text == revision.text)
        return state;
    HistoryBuilder history(revision.rev);
    history.addLineage(revisionsOf(state));
    revision.history = history.take();
    return StepState{std::move(revision), {}};
}

QString newRevisionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace platform
