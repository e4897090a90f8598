#pragma once

#include <QList>
#include <QString>

namespace ui {

// A stretch of text in a comparison of an older text with a newer one: in both, only in the
// newer (added), or only in the older (removed).
struct DiffRun {
    enum class Kind { Same, Added, Removed };
    Kind kind = Kind::Same;
    QString text;

    friend bool operator==(const DiffRun &, const DiffRun &) = default;
};

// How `from` became `to`, word by word: words, runs of white space and single punctuation marks
// are compared whole, so a changed word shows as one word removed and one added, never as
// letters. Neighbouring runs of one kind are joined, and where a stretch was replaced the removed
// run comes before the added one. The runs of kinds Same and Removed spell `from`; Same and Added
// spell `to`.
QList<DiffRun> wordDiff(const QString &from, const QString &to);

} // namespace ui
