#include "notes/ProjectMerge.h"

#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <tuple>
#include <vector>

namespace notes {

namespace {

// Ids in a history, newest first where they carry their time (newRevisionId).
constexpr std::greater<> kHistoryOrder;

// What a version without a rev is known by: its text, author and time, the same on every
// machine. Never written as its rev, only named in the histories of what replaces it.
QString idOf(const StepRevision &revision)
{
    if (!revision.rev.isEmpty())
        return revision.rev;
    static const QUuid kContentIds(QStringLiteral("8f0b6a52-3c1e-4d7a-9b51-2f6c0e4d9a13"));
    QByteArray content = revision.text.toUtf8();
    content += '\0';
    content += revision.changedBy.toUtf8();
    content += '\0';
    if (revision.changedAt.isValid())
        content += revision.changedAt.toUTC().toString(Qt::ISODateWithMs).toUtf8();
    return QUuid::createUuidV5(kContentIds, content).toString(QUuid::WithoutBraces);
}

// A history as a set: in its one order, each id once, without the version's own.
void normalise(QStringList &history, const QString &own)
{
    const bool canonical =
        std::adjacent_find(history.cbegin(), history.cend(), std::less_equal<>()) == history.cend();
    if (!canonical) {
        std::sort(history.begin(), history.end(), kHistoryOrder);
        history.erase(std::unique(history.begin(), history.end()), history.end());
    }
    const auto at = std::lower_bound(history.cbegin(), history.cend(), own, kHistoryOrder);
    if (at != history.cend() && *at == own)
        history.erase(at);
}

bool names(const QStringList &history, const QString &id)
{
    return std::binary_search(history.cbegin(), history.cend(), id, kHistoryOrder);
}

// Both histories in one; where that grows past the bound, the newest ids stay. A history that
// was longer already (a save that replaced more versions than the bound) is not cut shorter.
QStringList united(const QStringList &a, const QStringList &b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    QStringList out;
    out.reserve(a.size() + b.size());
    std::set_union(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(out),
                   kHistoryOrder);
    const qsizetype bound = std::max<qsizetype>({kStepHistoryLimit, a.size(), b.size()});
    if (out.size() > bound)
        out.resize(bound);
    return out;
}

// One version as the merge works on it; `earlier` when some copy keeps it as an earlier
// version, which is a copy's word that it was replaced.
struct Version {
    StepRevision revision;
    QString id;
    bool earlier = false;
};

bool sameContent(const StepRevision &a, const StepRevision &b)
{
    return a.changedAt == b.changedAt && a.changedBy == b.changedBy && a.text == b.text;
}

// The order of the file: by the time saved, then by id; the text and author only part what
// a hand-written file may give one id.
bool savedBefore(const Version *a, const Version *b)
{
    return std::tie(a->revision.changedAt, a->id, a->revision.text, a->revision.changedBy) <
           std::tie(b->revision.changedAt, b->id, b->revision.text, b->revision.changedBy);
}

// When a version was saved, in milliseconds since 1970 (UTC); one without a time counts as
// saved then, among the oldest.
qint64 savedMs(const StepRevision &revision)
{
    return revision.changedAt.isValid() ? revision.changedAt.toMSecsSinceEpoch() : 0;
}

// Which stretch of time an earlier version falls in, against the newest version's time. The
// stretches are whole UTC days and whole weeks (Monday to Sunday), and a version only ever
// moves to a longer one as newer versions arrive: so a version one copy thinned away is one
// that any copy holding more, or newer, versions thins away too, and copies thinned apart merge
// into the same versions as copies merged first and thinned after.
class Thinning {
public:
    enum class Kind { Recent, Day, Week };
    struct Place {
        Kind kind;
        qint64 key; // the day or the week, told apart by its kind
    };

    explicit Thinning(qint64 newestMs)
        : m_newestDay(dayOf(newestMs))
        , m_newestWeek(weekOf(m_newestDay))
    {}

    Place placeOf(qint64 ms) const
    {
        const qint64 day = dayOf(ms);
        const qint64 week = weekOf(day);
        if (day > m_newestDay - kEarlierRecentDays)
            return {Kind::Recent, 3 * day};
        if (week > m_newestWeek - kEarlierDailyWeeks)
            return {Kind::Day, 3 * day + 1};
        return {Kind::Week, 3 * week + 2};
    }

private:
    static qint64 dayOf(qint64 ms)
    {
        constexpr qint64 kDayMs = qint64(24) * 60 * 60 * 1000;
        return ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs);
    }
    // 1970-01-01 was a Thursday: three days on, weeks begin on Mondays.
    static qint64 weekOf(qint64 day)
    {
        constexpr qint64 kWeekDays = 7;
        const qint64 shifted = day + 3;
        return shifted >= 0 ? shifted / kWeekDays : -((-shifted + kWeekDays - 1) / kWeekDays);
    }

    qint64 m_newestDay;
    qint64 m_newestWeek;
};

class Merge {
public:
    void add(const StepState &state)
    {
        if (state.current)
            add(*state.current, false);
        for (const StepRevision &conflict : state.conflicts)
            add(conflict, false);
        for (const StepRevision &earlier : state.earlier)
            add(earlier, true);
    }

    StepState result()
    {
        std::vector<Version *> live;
        std::vector<Version *> superseded;
        split(live, superseded);
        absorb(live, superseded);
        std::sort(live.begin(), live.end(), savedBefore);
        const std::vector<Version *> kept = collapse(live, superseded);

        StepState state;
        if (kept.empty())
            return state;
        state.earlier = earlierVersions(superseded);
        state.current = std::move(kept.back()->revision);
        state.conflicts.reserve(qsizetype(kept.size()) - 1);
        for (auto it = kept.cbegin(); it + 1 != kept.cend(); ++it)
            state.conflicts.append(std::move((*it)->revision));
        return state;
    }

private:
    // Copies of one version are one, with what each knew of its ancestry.
    void add(const StepRevision &revision, bool earlier)
    {
        Version version{revision, idOf(revision), earlier};
        normalise(version.revision.history, version.id);
        for (const qsizetype index : m_byId.values(version.id)) {
            Version &known = m_versions.at(std::size_t(index));
            if (sameContent(known.revision, version.revision)) {
                known.revision.history = united(known.revision.history, version.revision.history);
                known.earlier = known.earlier || earlier;
                return;
            }
        }
        m_byId.insert(version.id, qsizetype(m_versions.size()));
        m_versions.push_back(std::move(version));
    }

    void split(std::vector<Version *> &live, std::vector<Version *> &superseded)
    {
        QSet<QString> named;
        qsizetype ids = 0;
        for (const Version &version : m_versions)
            ids += version.revision.history.size();
        named.reserve(ids);
        for (const Version &version : m_versions) {
            for (const QString &id : version.revision.history)
                named.insert(id);
        }
        for (Version &version : m_versions)
            (version.earlier || named.contains(version.id) ? superseded : live).push_back(&version);
        // Only a file made by hand names its versions in a circle: then none is taken as old,
        // rather than every text dropped; the ones a copy keeps as earlier stay earlier.
        if (live.empty()) {
            std::vector<Version *> old;
            for (Version *version : superseded)
                (version->earlier ? old : live).push_back(version);
            if (live.empty())
                std::swap(live, old);
            superseded = std::move(old);
        }
    }

    // What a superseded version descended from is the ancestry of what replaced it too, so that
    // a copy that still holds one of those can never bring it back.
    static void absorb(const std::vector<Version *> &live, const std::vector<Version *> &superseded)
    {
        if (superseded.empty())
            return;
        QSet<QString> known;
        for (const Version *version : live) {
            for (const QString &id : version->revision.history)
                known.insert(id);
        }
        for (const Version *old : superseded) {
            QStringList missing;
            for (const QString &id : old->revision.history) {
                if (!known.contains(id))
                    missing.append(id);
            }
            if (missing.isEmpty())
                continue;
            for (Version *version : live) {
                if (names(version->revision.history, old->id)) {
                    QStringList extra = missing;
                    normalise(extra, version->id);
                    version->revision.history = united(version->revision.history, extra);
                }
            }
        }
    }

    // Of the versions holding one text, in the file's order, the first stays and names the
    // others, which become earlier versions.
    static std::vector<Version *> collapse(const std::vector<Version *> &ordered,
                                           std::vector<Version *> &superseded)
    {
        std::vector<Version *> kept;
        QHash<QString, Version *> byText;
        // Texts are compared one by one while there are few, since hashing a large note costs
        // more than comparing it with a handful of others of another length.
        constexpr std::size_t kFewVersions = 8;
        const bool hashed = ordered.size() > kFewVersions;
        for (Version *version : ordered) {
            const QString &text = version->revision.text;
            Version *keeper = nullptr;
            if (hashed) {
                keeper = byText.value(text);
            } else {
                const auto same = std::find_if(kept.cbegin(), kept.cend(), [&text](Version *k) {
                    return k->revision.text.size() == text.size() && k->revision.text == text;
                });
                keeper = same == kept.cend() ? nullptr : *same;
            }
            if (!keeper) {
                kept.push_back(version);
                if (hashed)
                    byText.insert(text, version);
                continue;
            }
            QStringList extra = version->revision.history;
            extra.append(version->id);
            normalise(extra, keeper->id);
            keeper->revision.history = united(keeper->revision.history, extra);
            superseded.push_back(version);
        }
        return kept;
    }

    // The versions replaced, as the file keeps them: thinned, newest first, each with the start
    // of its history. The time they are thinned against is the newest version's, so that every
    // machine thins the same versions alike whatever its own clock says.
    std::vector<Version *> thinned(std::vector<Version *> versions) const
    {
        qint64 newest = std::numeric_limits<qint64>::min();
        for (const Version &version : m_versions)
            newest = std::max(newest, savedMs(version.revision));
        // Newest first, so that each bucket's first comer is the one it keeps.
        std::sort(versions.begin(), versions.end(),
                  [](const Version *a, const Version *b) { return savedBefore(b, a); });
        const Thinning thinning(newest);
        // Each rule looks only at the version itself and the newer ones of its day or week, so
        // that what one copy thinned away stays away in any merge of it.
        QHash<qint64, qsizetype> seen;  // versions of each day or week met so far
        QHash<qint64, qsizetype> small; // of those, the ones of a short text
        qsizetype weeksKept = 0;
        std::vector<Version *> kept;
        for (Version *version : versions) {
            // Nothing tells how old a version without a time is (none of this program's).
            if (!version->revision.changedAt.isValid()) {
                kept.push_back(version);
                continue;
            }
            const Thinning::Place place = thinning.placeOf(savedMs(version->revision));
            const bool first = seen[place.key]++ == 0;
            const bool isSmall = version->revision.text.size() <= kEarlierShortText;
            bool keep = first;
            if (place.kind == Thinning::Kind::Recent && !first && isSmall)
                keep = small.value(place.key) < kEarlierPerRecentDay;
            else if (place.kind == Thinning::Kind::Week && first)
                keep = weeksKept++ < kEarlierWeeks;
            if (isSmall && !first)
                ++small[place.key];
            if (keep)
                kept.push_back(version);
        }
        return kept;
    }

    QList<StepRevision> earlierVersions(const std::vector<Version *> &superseded) const
    {
        QList<StepRevision> earlier;
        const std::vector<Version *> kept = thinned(superseded);
        earlier.reserve(qsizetype(kept.size()));
        for (Version *version : kept) {
            StepRevision revision = version->revision;
            if (revision.history.size() > kEarlierHistoryLimit)
                revision.history.resize(kEarlierHistoryLimit);
            earlier.append(std::move(revision));
        }
        return earlier;
    }

    std::vector<Version> m_versions;
    QMultiHash<QString, qsizetype> m_byId;
};

} // namespace

bool isAncestorOf(const StepRevision &older, const StepRevision &newer)
{
    return newer.history.contains(idOf(older));
}

StepState mergeStep(const StepState &ours, const StepState &theirs)
{
    Merge merge;
    merge.add(ours);
    merge.add(theirs);
    return merge.result();
}

ProjectSteps mergeSteps(const ProjectSteps &ours, const ProjectSteps &theirs)
{
    ProjectSteps merged;
    for (int i = 0; i < kProjectStepCount; ++i)
        merged.at(i) = mergeStep(ours.at(i), theirs.at(i));
    return merged;
}

StepState canonicalStep(const StepState &state)
{
    Merge merge;
    merge.add(state);
    return merge.result();
}

ProjectSteps canonicalSteps(const ProjectSteps &steps)
{
    ProjectSteps canonical;
    for (int i = 0; i < kProjectStepCount; ++i)
        canonical.at(i) = canonicalStep(steps.at(i));
    return canonical;
}

StepState savedStep(const StepState &state, StepRevision revision)
{
    StepState now = canonicalStep(state);
    if (now.conflicts.isEmpty() && now.current && now.current->text == revision.text)
        return now;
    // Every version replaced is named, however many; their ancestry fills the room left.
    QStringList parents;
    QStringList ancestry;
    auto take = [&parents, &ancestry](const StepRevision &replaced) {
        parents.append(idOf(replaced));
        ancestry.append(replaced.history);
    };
    if (now.current)
        take(*now.current);
    for (const StepRevision &conflict : std::as_const(now.conflicts))
        take(conflict);
    const QString own = idOf(revision);
    normalise(parents, own);
    normalise(ancestry, own);
    const qsizetype room = std::max<qsizetype>(0, kStepHistoryLimit - parents.size());
    if (ancestry.size() > room)
        ancestry.resize(room);
    QStringList history;
    history.reserve(parents.size() + ancestry.size());
    std::set_union(parents.cbegin(), parents.cend(), ancestry.cbegin(), ancestry.cend(),
                   std::back_inserter(history), kHistoryOrder);
    revision.history = std::move(history);
    // What it replaces is kept as earlier versions, as the merge keeps them.
    QList<StepRevision> earlier = std::move(now.earlier);
    if (now.current)
        earlier.append(std::move(*now.current));
    earlier.append(std::move(now.conflicts));
    QStringList named = revision.history;
    StepState saved = canonicalStep(StepState{std::move(revision), {}, std::move(earlier)});
    // As the save named them: the ancestry of what it replaced fills only the room left.
    saved.current->history = std::move(named);
    return saved;
}

QString newRevisionId()
{
    // Version 7: the Unix time in milliseconds, big-endian, in the first 48 bits, then the
    // version and 12 bits that count on within one millisecond (so that one program's ids come
    // in the order it made them, even when the clock steps back), the variant, random bits.
    static std::mutex mutex;
    static quint64 lastMs = 0;
    static quint16 lastCount = 0;
    std::array<quint32, 4> random{};
    QRandomGenerator::system()->fillRange(random.data(), qsizetype(random.size()));
    std::array<char, 16> bytes{};
    std::memcpy(bytes.data(), random.data(), bytes.size());
    constexpr quint16 kCountMask = 0x0fff;
    quint64 ms = quint64(QDateTime::currentMSecsSinceEpoch());
    quint16 count = quint16(random.at(0) & 0x07ffU); // room to count on
    {
        const std::scoped_lock lock(mutex);
        if (ms <= lastMs) {
            ms = lastMs;
            count = quint16(lastCount + 1);
            if (count > kCountMask) {
                ++ms;
                count = 0;
            }
        }
        lastMs = ms;
        lastCount = count;
    }
    for (std::size_t i = 0; i < 6; ++i)
        bytes.at(i) = char((ms >> (8 * (5 - i))) & 0xffU);
    bytes.at(6) = char(0x70U | ((count >> 8) & 0x0fU));
    bytes.at(7) = char(count & 0xffU);
    bytes.at(8) = char(0x80U | (quint8(bytes.at(8)) & 0x3fU));
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())))
        .toString(QUuid::WithoutBraces);
}

} // namespace notes
