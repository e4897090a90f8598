#pragma once

#include "platform/ProjectTypes.h"

#include <QString>

namespace platform {

// How two copies of a project's steps become one, without a file or a widget: the project's
// store calls these before every write and whenever the file changed on disk, so that a save
// never writes from a stale copy and no saved text is ever dropped. A text is always kept
// whole: nothing here merges inside a text.
//
// Ancestry decides what is old: a revision whose rev is in another revision's history was
// edited into that one, so it is superseded, never a conflict. Two revisions that are neither
// the same nor one the other's ancestor, with different texts, are a conflict: both are kept,
// one as the step's current revision and the others in its conflicts.
//
// Where texts conflict, the order is fixed: our current revision first (it stays current), then
// theirs, then our conflicts, then theirs, each once. Revisions with the same text collapse into
// the one saved first (earliest changedAt, then the smaller rev), whose history then names the
// others, so every party that merges them later keeps the same one.

// Longest history a revision carries. Ancestry older than this is no longer recognised: two
// revisions that far apart become a conflict, which keeps both texts.
inline constexpr int kStepHistoryLimit = 32;

// True when `older` was edited, directly or through others, into `newer`.
bool isAncestorOf(const StepRevision &older, const StepRevision &newer);

// One step, three-way. `base` is the step as this window last read or wrote the file, `ours`
// as this window holds it now, `theirs` as the file holds it now.
// - changed only on disk: theirs; changed only here: ours; the same on both sides: ours;
// - theirs, though "changed only on disk", does not descend from what we hold (the file was
//   written from a copy older than our last write): both are kept, as on both sides;
// - changed on both sides: the newer where one descends from the other, else a conflict;
// - a step removed on one side and untouched on the other is removed; removed on one side and
//   changed on the other keeps the change, so no text is lost to a removal.
StepState mergeStep(const StepState &base, const StepState &ours, const StepState &theirs);
ProjectSteps mergeSteps(const ProjectSteps &base, const ProjectSteps &ours,
                        const ProjectSteps &theirs);

// A sync service's conflict copy found beside the project. There is no base: a step of the copy
// that differs from the project's becomes a conflict unless one of the two plainly descends from
// the other. A step missing from either side is taken from the other.
StepState mergeConflictCopyStep(const StepState &project, const StepState &copy);
ProjectSteps mergeConflictCopy(const ProjectSteps &project, const ProjectSteps &copy);

// The step after the user saved `revision` (its text, author, time and a fresh rev): it becomes
// current, its history names the revision it replaces and every conflicting one (the user has
// seen them all in the dialog), and the conflict is resolved. Saving the current text again with
// no conflict open changes nothing, so an unchanged Save never makes a conflict elsewhere.
StepState savedStep(const StepState &state, StepRevision revision);

// A fresh id for a revision.
QString newRevisionId();

} // namespace platform
