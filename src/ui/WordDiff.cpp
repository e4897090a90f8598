#include "ui/WordDiff.h"

#include <QHash>
#include <QStringView>

#include <dtl/dtl.hpp>

#include <vector>

namespace ui {

namespace {

enum class CharClass { Word, Space, Other };

constexpr size_t kLongStretch = 10000; // tokens of both texts together

CharClass classOf(QChar c)
{
    if (c.isLetterOrNumber() || c.isMark() || c == u'_')
        return CharClass::Word;
    if (c.isSpace())
        return CharClass::Space;
    return CharClass::Other;
}

// Words and runs of white space whole, every other character on its own. A surrogate pair
// stays together, so an emoji is one token.
QList<QStringView> tokensOf(QStringView text)
{
    QList<QStringView> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        const CharClass kind = classOf(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            i += 2;
        } else if (kind == CharClass::Other) {
            ++i;
        } else {
            while (i < n && classOf(text[i]) == kind)
                ++i;
        }
        tokens.append(text.mid(start, i - start));
    }
    return tokens;
}

void append(QList<DiffRun> &runs, DiffRun::Kind kind, QStringView text)
{
    if (!runs.isEmpty() && runs.last().kind == kind)
        runs.last().text += text;
    else
        runs.append(DiffRun{kind, text.toString()});
}

} // namespace

QList<DiffRun> wordDiff(const QString &from, const QString &to)
{
    const QList<QStringView> a = tokensOf(from);
    const QList<QStringView> b = tokensOf(to);

    // What both texts begin and end with is not given to the comparison: an edit in a long
    // text is then compared over the stretch it touched only.
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;

    QList<DiffRun> runs;
    for (qsizetype i = 0; i < head; ++i)
        append(runs, DiffRun::Kind::Same, a[i]);

    // The comparison sees each distinct token as a number, which compares in one step.
    QHash<QStringView, int> ids;
    const auto idsOf = [&ids](const QList<QStringView> &tokens, qsizetype begin, qsizetype end) {
        std::vector<int> out;
        out.reserve(static_cast<size_t>(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            auto it = ids.constFind(tokens[i]);
            if (it == ids.constEnd())
                it = ids.insert(tokens[i], static_cast<int>(ids.size()));
            out.push_back(it.value());
        }
        return out;
    };
    const std::vector<int> middleA = idsOf(a, head, a.size() - tail);
    const std::vector<int> middleB = idsOf(b, head, b.size() - tail);
    if (middleA.empty() || middleB.empty()) {
        for (qsizetype i = head; i < a.size() - tail; ++i)
            append(runs, DiffRun::Kind::Removed, a[i]);
        for (qsizetype i = head; i < b.size() - tail; ++i)
            append(runs, DiffRun::Kind::Added, b[i]);
    } else {
        // Removals first where a stretch was replaced: the old words, then the new ones.
        dtl::Diff<int> diff(middleA, middleB, true);
        // A long stretch with many edits walks many paths: room for them all at once (address
        // space only, until used) spares copying them over and over as the list of them grows.
        if (middleA.size() + middleB.size() > kLongStretch)
            diff.enableHuge();
        diff.compose();
        qsizetype i = head;
        qsizetype j = head;
        for (const auto &[id, info] : diff.getSes().getSequence()) {
            Q_UNUSED(id);
            switch (info.type) {
            case dtl::SES_COMMON:
                append(runs, DiffRun::Kind::Same, b[j]);
                ++i;
                ++j;
                break;
            case dtl::SES_DELETE:
                append(runs, DiffRun::Kind::Removed, a[i++]);
                break;
            case dtl::SES_ADD:
                append(runs, DiffRun::Kind::Added, b[j++]);
                break;
            }
        }
    }

    for (qsizetype k = b.size() - tail; k < b.size(); ++k)
        append(runs, DiffRun::Kind::Same, b[k]);
    return runs;
}

} // namespace ui
