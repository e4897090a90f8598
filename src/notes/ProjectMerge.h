#pragma once

#include "notes/ProjectTypes.h"

#include <QString>

namespace notes {

// How copies of a project's steps become one, without a file or a widget: the project's store
// calls these before every write, whenever the file changed on disk and for every conflict copy
// a sync service leaves, so that a save never writes from a stale copy and no saved text is ever
// dropped. A text is always kept whole: nothing here merges inside a text.
//
// The merge is a function of the versions alone, never of who runs it or of the order copies
// arrive in: every window that merges the same versions writes the same step, so two windows
// that have exchanged their files agree and stop writing. It takes every version either side
// holds, then
// - versions with one rev are one version, whose history is the union of the copies' histories;
// - a version whose rev is in another's history was edited into that one: it is superseded, and
//   what it descended from is added to the history of the versions that name it;
// - versions with the same text collapse into the one saved first (earliest changedAt, then
//   rev), whose history then names the others;
// - what remains is ordered by the time each was saved (changedAt, then rev): the one saved
//   last is the step's current version, the others are its conflicts, oldest first.
// A version a side lacks is never taken as removed: nothing in a file says "removed", and the
// app never removes a step, so a copy older than some step keeps that step.
//
// Every version the merge no longer shows, replaced or collapsed into another, is one of the
// step's earlier versions: a copy that keeps a version as earlier says it was replaced, so it
// never comes back as the current text or a conflict. Earlier versions are thinned, as a
// function of the versions alone (never of the clock of the machine that merges), against the
// day of the newest version of the step, in whole UTC days and weeks:
// - of the last kEarlierRecentDays days, each day's newest version, and its newest
//   kEarlierPerRecentDay others whose texts are short (at most kEarlierShortText characters);
// - of the kEarlierDailyWeeks weeks up to the newest, one a day (the day's newest);
// - before that, one a week (the week's newest), for the kEarlierWeeks newest such weeks.
// A version only ever falls into a longer stretch as newer ones arrive, and each rule looks at
// nothing but the version and the newer ones of its day or week: so a version that one copy
// thinned away is thinned away by every merge that meets it, and copies thinned apart merge into
// the same step as copies merged first and thinned after. The current version and the conflicts
// are never thinned, nor is a version without a time (never one this program wrote), since
// nothing tells how old it is. An earlier version keeps the first kEarlierHistoryLimit ids of its
// history.
//
// A version without a rev (written by hand or by another tool) is known by its text, author and
// time: a save names it in its history by an id made from them, so that it is superseded too.
//
// One order still tells: two equal texts saved apart, and a third version edited from the first
// before the two met. Where the equal texts meet first, they collapse and the third supersedes
// both; where the third meets the second first, the second stays beside it as a conflict, until
// that copy meets one that saw the collapse. Nothing is lost either way, and the copies agree
// after that one more exchange.

// Most ids a version's history carries: about 117 KiB in the file. A save keeps every version it
// replaces however many there are, then the nearest of their ancestors up to the bound.
inline constexpr int kStepHistoryLimit = 3000;

inline constexpr int kEarlierRecentDays = 3;
inline constexpr int kEarlierPerRecentDay = 32;
inline constexpr qsizetype kEarlierShortText = qsizetype(32) * 1024;
inline constexpr int kEarlierDailyWeeks = 5;
inline constexpr int kEarlierWeeks = 52;
inline constexpr qsizetype kEarlierHistoryLimit = 4;

// True when `older` was edited, directly or through others, into `newer`.
bool isAncestorOf(const StepRevision &older, const StepRevision &newer);

// One step as both copies together hold it.
StepState mergeStep(const StepState &ours, const StepState &theirs);
ProjectSteps mergeSteps(const ProjectSteps &ours, const ProjectSteps &theirs);

// The step in the merge's own form, as a merge of it with itself gives it: two copies that hold
// the same versions are equal in this form whatever order they wrote them in.
StepState canonicalStep(const StepState &state);
ProjectSteps canonicalSteps(const ProjectSteps &steps);

// The step after the user saved `revision` (its text, author, time and a fresh rev): it becomes
// current, its history names every version it replaces (the user has seen them all in the
// dialog) and their ancestry, the versions it replaces become earlier ones, and the conflict is
// resolved. A restore is such a save of an earlier text. Saving the current text again with
// no conflict open changes nothing, so an unchanged Save never makes a conflict elsewhere.
StepState savedStep(const StepState &state, StepRevision revision);

// A fresh id for a revision: a time-ordered UUID (version 7), so that ids sorted in reverse
// read newest first.
QString newRevisionId();

} // namespace notes
