#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace notes {

// One saved version of one step's notes in a project file, with who wrote it, when, and which
// versions it grew from: enough to tell an old copy of a step from a change made elsewhere.
struct StepRevision {
    QString text;
    QString changedBy;   // the system's user name of whoever saved it
    QDateTime changedAt; // UTC
    QString rev;         // a fresh id for every save
    QStringList history; // the revs this one was edited from, most recent first, bounded

    friend bool operator==(const StepRevision &, const StepRevision &) = default;
};

// A step as a project file holds it: its current text (none when never written), while a
// conflict is unresolved the other texts that were saved against the same base, and the earlier
// versions the file still keeps, newest first (neither the current one nor a conflict).
struct StepState {
    std::optional<StepRevision> current;
    QList<StepRevision> conflicts;
    QList<StepRevision> earlier;

    friend bool operator==(const StepState &, const StepState &) = default;
};

inline constexpr int kProjectStepCount = 6;
using ProjectSteps = std::array<StepState, kProjectStepCount>; // index 0 holds step 1

} // namespace notes
