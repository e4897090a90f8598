// The merge of a project's steps on its own: two copies of a step (what a window holds, what the
// file or a sync service's conflict copy holds), a Save that resolves a conflict, and the merge
// as a function of the versions: whatever the order copies meet in, the same step, byte for byte.
// Every case says which texts survive and which one is current.
#include "notes/JsonObjectText.h"
#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <functional>

using notes::ProjectFile;
using notes::ProjectSteps;
using notes::StepRevision;
using notes::StepState;

namespace {

const QDateTime kEpoch(QDate(2026, 12, 17), QTime(10, 0), QTimeZone::utc());

// A revision written as NAME[=text][@minutes][<ANCESTOR,ANCESTOR...]: its rev is NAME ("_" for
// none, as in a file written by hand), its text "notes NAME" unless given, saved `minutes` after
// a fixed time, edited from the ancestors (the merge writes them in reverse order of their ids).
StepRevision revision(QString spec)
{
    StepRevision r;
    if (const qsizetype lt = spec.indexOf(u'<'); lt >= 0) {
        r.history = spec.mid(lt + 1).split(u',');
        spec.truncate(lt);
    }
    int minutes = 0;
    if (const qsizetype at = spec.indexOf(u'@'); at >= 0) {
        minutes = spec.mid(at + 1).toInt();
        spec.truncate(at);
    }
    const qsizetype eq = spec.indexOf(u'=');
    const QString name = eq >= 0 ? spec.left(eq) : spec;
    r.rev = name == u"_" ? QString() : name;
    r.text = eq >= 0 ? spec.mid(eq + 1) : u"notes " + name;
    r.changedBy = QStringLiteral("alice");
    r.changedAt = kEpoch.addSecs(qint64(minutes) * 60);
    return r;
}

// "-" for a step that is not there; else revisions separated by " | ", the current one first (the
// one saved last, then the highest rev), then the conflicts, the first saved first; then, after
// " ~ " and separated by " ~ ", the earlier versions, newest first.
StepState state(const QString &spec)
{
    StepState s;
    if (spec == u"-")
        return s;
    QStringList earlier = spec.split(QStringLiteral(" ~ "));
    const QStringList parts = earlier.takeFirst().split(QStringLiteral(" | "));
    s.current = revision(parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        s.conflicts.append(revision(parts.at(i)));
    for (const QString &part : std::as_const(earlier))
        s.earlier.append(revision(part));
    return s;
}

QString describe(const StepRevision &r)
{
    QString text = (r.rev.isEmpty() ? QStringLiteral("_") : r.rev) + u'=' + r.text + u'@' +
                   QString::number(kEpoch.secsTo(r.changedAt) / 60);
    if (!r.history.isEmpty())
        text += u'<' + r.history.join(u',');
    return text;
}

// Everything that matters of a step, so that a failure shows what came out.
QString describe(const StepState &s)
{
    if (!s.current && s.conflicts.isEmpty() && s.earlier.isEmpty())
        return QStringLiteral("-");
    QStringList parts{s.current ? describe(*s.current) : QStringLiteral("(no current)")};
    for (const StepRevision &r : s.conflicts)
        parts.append(describe(r));
    QStringList earlier{parts.join(QStringLiteral(" | "))};
    for (const StepRevision &r : s.earlier)
        earlier.append(describe(r));
    return earlier.join(QStringLiteral(" ~ "));
}

// The step's bytes as a project file writes them.
QByteArray bytesOf(const StepState &s)
{
    ProjectFile file(QStringLiteral("P"));
    file.steps.at(0) = s;
    return file.toJson();
}

bool holdsRev(const StepState &s, const QString &rev)
{
    if (s.current && s.current->rev == rev)
        return true;
    return std::any_of(s.conflicts.cbegin(), s.conflicts.cend(),
                       [&rev](const StepRevision &r) { return r.rev == rev; });
}

// `count` versions saved against A, one a minute, and the step that holds them all.
StepState manyConflicts(int count)
{
    StepState s;
    for (int i = 0; i < count; ++i) {
        StepRevision r = revision(u"C" + QString::number(i) + u"@" + QString::number(i) + u"<A");
        if (i == 0)
            s.current = r;
        else
            s.conflicts.append(r);
    }
    return notes::canonicalStep(s);
}

} // namespace

class TestProjectMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoCopies_data();
    void twoCopies();
    void twoCopies_isTheSameStepByStep();
    void anyOrder_sameStep_data();
    void anyOrder_sameStep();
    void withoutRevs_knownByWhatTheyHold();
    void save_data();
    void save();
    void save_historyBoundedBySizeNeverDroppingWhatItReplaces();
    void resolve_staysResolved_data();
    void resolve_staysResolved();
    void twoWindows_convergeOnEveryText();
    void threeWriters_aYearOfSaves_thinnedAlikeInAnyOrder();
    void manySaves_historyWithinItsBudget();
    void newRevisionId_carriesItsTime();
};

void TestProjectMerge::twoCopies_data()
{
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("expected");

    // B, C, D were saved from A.
    QTest::newRow("never written anywhere") << "-"
                                            << "-"
                                            << "-";
    QTest::newRow("the same on both sides") << "A"
                                            << "A"
                                            << "A";
    QTest::newRow("changed on one side") << "A"
                                         << "B<A"
                                         << "B<A ~ A";
    QTest::newRow("changed on both sides: conflict, the later saved current") << "B@2<A"
                                                                              << "C@1<A"
                                                                              << "B@2<A | C@1<A";
    QTest::newRow("changed at the same time: the higher rev current") << "B<A"
                                                                      << "C<A"
                                                                      << "C<A | B<A";
    QTest::newRow("one revision, histories that differ: their union") << "B<A"
                                                                      << "B<Z"
                                                                      << "B<Z,A";
    QTest::newRow("same text saved on both sides: the first kept") << "B=x@2<A"
                                                                   << "C=x@1<A"
                                                                   << "C=x@1<B,A ~ B=x@2<A";
    QTest::newRow("same text, same time: the smaller rev kept") << "C=x<A"
                                                                << "B=x<A"
                                                                << "B=x<C,A ~ C=x<A";
    QTest::newRow("an empty text against a text is a conflict") << "B=<A"
                                                                << "C<A"
                                                                << "C<A | B=<A";

    // Nothing in a file says "removed": a step one side lacks is the other side's.
    QTest::newRow("a step the file lacks stays") << "B<A"
                                                 << "-"
                                                 << "B<A";
    QTest::newRow("a step only the file holds is taken") << "-"
                                                         << "B<A"
                                                         << "B<A";
    QTest::newRow("a conflict the file lacks stays") << "C<A | B<A"
                                                     << "-"
                                                     << "C<A | B<A";
    QTest::newRow("first texts on both sides: conflict") << "A"
                                                         << "B"
                                                         << "B | A";
    QTest::newRow("first texts alike") << "A=x"
                                       << "B=x"
                                       << "A=x<B ~ B=x";

    // Ancestry: a revision edited into another is old, not a conflict.
    QTest::newRow("an ancestor of ours") << "C<B,A"
                                         << "B<A"
                                         << "C<B,A ~ B<A";
    QTest::newRow("an old copy of the step") << "B<A"
                                             << "A"
                                             << "B<A ~ A";
    QTest::newRow("written from a copy older than ours") << "B<A"
                                                         << "C<A"
                                                         << "C<A | B<A";
    QTest::newRow("what a superseded one grew from goes to what replaced it") << "D<C"
                                                                              << "C<B"
                                                                              << "D<C,B ~ C<B";
    QTest::newRow("a text saved again after another") << "X2=x<Y,X1,A"
                                                      << "Y=y<X1,A | X1=x<A"
                                                      << "X2=x<Y,X1,A ~ Y=y<X1,A ~ X1=x<A";
    QTest::newRow("a circle made by hand keeps every text") << "B<C"
                                                            << "C<B"
                                                            << "C<B | B<C";

    // Conflicts already open on one side or both.
    QTest::newRow("the same conflict in another order") << "B<A | C<A"
                                                        << "C<A | B<A"
                                                        << "C<A | B<A";
    QTest::newRow("a conflict, a third text") << "C<A | B<A"
                                              << "D<A"
                                              << "D<A | B<A | C<A";
    QTest::newRow("resolved on one side") << "C<A | B<A"
                                          << "D<C,B,A"
                                          << "D<C,B,A ~ C<A ~ B<A";
    QTest::newRow("resolved while another text arrived") << "D<C,B,A"
                                                         << "E<A | B<A | C<A"
                                                         << "E<A | D<C,B,A ~ C<A ~ B<A";
    QTest::newRow("resolved on both sides differently") << "D<C,B,A"
                                                        << "E<C,B,A"
                                                        << "E<C,B,A | D<C,B,A";
}

void TestProjectMerge::twoCopies()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, expected);
    QCOMPARE(describe(notes::mergeStep(state(ours), state(theirs))), describe(state(expected)));
    QCOMPARE(describe(notes::mergeStep(state(theirs), state(ours))), describe(state(expected)));
}

void TestProjectMerge::twoCopies_isTheSameStepByStep()
{
    ProjectSteps ours;
    ours.fill(state(QStringLiteral("A")));
    ProjectSteps theirs = ours;
    ours.at(3) = state(QStringLiteral("B<A"));   // Ideate saved here
    theirs.at(2) = state(QStringLiteral("C<A")); // Frame saved by a colleague
    theirs.at(5) = state(QStringLiteral("-"));   // Implement not in their copy

    const ProjectSteps merged = notes::mergeSteps(ours, theirs);
    QCOMPARE(describe(merged.at(0)), describe(state(QStringLiteral("A"))));
    QCOMPARE(describe(merged.at(2)), describe(state(QStringLiteral("C<A ~ A"))));
    QCOMPARE(describe(merged.at(3)), describe(state(QStringLiteral("B<A ~ A"))));
    QCOMPARE(describe(merged.at(5)), describe(state(QStringLiteral("A"))));
}

void TestProjectMerge::anyOrder_sameStep_data()
{
    QTest::addColumn<QString>("copiesJoined"); // each as `state` reads it, joined by " + "
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("goneJoined"); // revs that never come back, joined by ","

    QTest::newRow("two writers") << "B<A + C<A"
                                 << "C<A | B<A"
                                 << "A";
    QTest::newRow("three writers") << "B<A + D<A + C<A"
                                   << "D<A | B<A | C<A"
                                   << "A";
    QTest::newRow("a conflict on each side") << "C<A | B<A + E<A | D<A"
                                             << "E<A | B<A | C<A | D<A"
                                             << "";
    QTest::newRow("a resolve, and copies of what it replaced arriving late")
        << "C<A | B<A + D<C,B,A + B<A + C<A + A"
        << "D<C,B,A ~ C<A ~ B<A ~ A"
        << "A,B,C";
    QTest::newRow("a resolve that kept one of the texts") << "C<A | B<A + D=notes B<C,B,A + B<A"
                                                          << "D=notes B<C,B,A ~ C<A ~ B<A"
                                                          << "B,C";
    QTest::newRow("an old copy arriving late") << "A + B<A + C<B,A + A + B<A"
                                               << "C<B,A ~ B<A ~ A"
                                               << "A,B";
    QTest::newRow("conflict copies of a conflict") << "B<A + C<A + C<A | B<A + D<A"
                                                   << "D<A | B<A | C<A"
                                                   << "";
    QTest::newRow("one text from two writers, a third text") << "B=x@1<A + C=x@2<A + D@3<A"
                                                             << "D@3<A | B=x@1<C,A ~ C=x@2<A"
                                                             << "C";
    QTest::newRow("copies lacking the step") << "- + B<A + - + C<B,A"
                                             << "C<B,A ~ B<A"
                                             << "B";
    QTest::newRow("one revision with histories that differ") << "B<A + B<Z + C<B"
                                                             << "C<Z,B,A ~ B<Z,A"
                                                             << "B";
    QTest::newRow("a text saved again after another") << "X1=x<A + Y=y<X1,A + X2=x<Y,X1,A"
                                                      << "X2=x<Y,X1,A ~ Y=y<X1,A ~ X1=x<A"
                                                      << "X1,Y";

    // Earlier versions: what each side replaced is kept, whoever merges.
    QTest::newRow("versions: two writers, a conflict kept both ways, then resolved")
        << "B@1<A | C@2<A ~ A + C@2<A | B@1<A ~ A + D@3<C,B,A ~ C@2<A ~ B@1<A ~ A + A"
        << "D@3<C,B,A ~ C@2<A ~ B@1<A ~ A"
        << "A,B,C";
    QTest::newRow("versions: three writers") << "B@1<A ~ A + D@3<A ~ A + C@2<A ~ A"
                                             << "D@3<A | B@1<A | C@2<A ~ A"
                                             << "A";
    QTest::newRow("versions: two machines' histories meet")
        << "D@3<B,A ~ B@1<A ~ A + C@2<B,A ~ B@1<A ~ A + B@1<A"
        << "D@3<B,A | C@2<B,A ~ B@1<A ~ A"
        << "A,B";
    QTest::newRow("versions: a restore is a new version, the restored one stays")
        << "C@2<B,A ~ B@1<A ~ A + N=notes B@3<C,B,A ~ C@2<B,A ~ B@1<A ~ A + B@1<A"
        << "N=notes B@3<C,B,A ~ C@2<B,A ~ B@1<A ~ A"
        << "A,B,C";
    QTest::newRow("versions: the last days keep every version")
        << "E1@0 + E2@60<E1 ~ E1@0 + C@2000<E2,E1 ~ E2@60<E1 ~ E1@0"
        << "C@2000<E2,E1 ~ E2@60<E1 ~ E1@0"
        << "E1";
    QTest::newRow("versions: one a day after the last days")
        << "E1@0 + E2@60<E1 ~ E1@0 + C@14400<E2,E1 ~ E2@60<E1 ~ E1@0"
        << "C@14400<E2,E1 ~ E2@60<E1"
        << "E1";
    QTest::newRow("versions: one a week after a month")
        << "W1@0 + W2@1440<W1 ~ W1@0 + C@100800<W2,W1 ~ W2@1440<W1 ~ W1@0"
        << "C@100800<W2,W1 ~ W2@1440<W1"
        << "W1";
    QTest::newRow("versions: thinned apart or together, the same")
        << "B@1500<A2,A1 ~ A2@60<A1 ~ A1@0 + C@4400<B,A2,A1 ~ B@1500<A2,A1 + A1@0"
        << "C@4400<B,A2,A1 ~ B@1500<A2,A1 ~ A2@60<A1"
        << "A1,A2,B";
    QTest::newRow("versions: an old copy keeps its place among them")
        << "A + B@1<A + C@2<B,A ~ B@1<A"
        << "C@2<B,A ~ B@1<A ~ A"
        << "A,B";
}

// Every order of merging the copies, one after the other and two by two, gives the same step
// and the same bytes; merging it with itself or with any copy again changes nothing.
void TestProjectMerge::anyOrder_sameStep()
{
    QFETCH(QString, copiesJoined);
    QFETCH(QString, expected);
    QFETCH(QString, goneJoined);
    const QStringList copies = copiesJoined.split(QStringLiteral(" + "));
    const QStringList gone = goneJoined.split(u',', Qt::SkipEmptyParts);

    QList<StepState> states;
    for (const QString &copy : std::as_const(copies))
        states.append(state(copy));
    const StepState wanted = state(expected);
    const QByteArray wantedBytes = bytesOf(wanted);
    const auto check = [&](const StepState &merged, const QString &how) {
        QVERIFY2(describe(merged) == describe(wanted), qPrintable(how + u": " + describe(merged)));
        QVERIFY2(bytesOf(merged) == wantedBytes, qPrintable(how));
        QVERIFY2(ProjectFile::fromJson(bytesOf(merged)).steps.at(0) == merged, qPrintable(how));
    };

    QList<int> order;
    for (int i = 0; i < states.size(); ++i)
        order.append(i);
    do {
        StepState folded = states.at(order.first());
        for (qsizetype i = 1; i < order.size(); ++i)
            folded = notes::mergeStep(folded, states.at(order.at(i)));
        // The same copies paired off first, as windows and sync services meet.
        QList<StepState> round;
        for (const int i : std::as_const(order))
            round.append(states.at(i));
        while (round.size() > 1) {
            QList<StepState> next;
            for (qsizetype i = 0; i + 1 < round.size(); i += 2)
                next.append(notes::mergeStep(round.at(i), round.at(i + 1)));
            if (round.size() % 2)
                next.append(round.last());
            round = next;
        }
        QStringList names;
        for (const int i : std::as_const(order))
            names.append(copies.at(i));
        const QString how = names.join(QStringLiteral(" + "));
        check(folded, u"in turn: " + how);
        check(notes::canonicalStep(round.first()), u"in pairs: " + how);
        if (QTest::currentTestFailed())
            return;
    } while (std::next_permutation(order.begin(), order.end()));

    check(notes::mergeStep(wanted, wanted), QStringLiteral("with itself"));
    check(notes::canonicalStep(wanted), QStringLiteral("alone"));
    for (const StepState &copy : std::as_const(states))
        check(notes::mergeStep(copy, wanted), QStringLiteral("with a copy again"));
    for (const QString &rev : std::as_const(gone))
        QVERIFY2(!holdsRev(wanted, rev), qPrintable(rev));
}

void TestProjectMerge::withoutRevs_knownByWhatTheyHold()
{
    // A file written by hand: its versions have no rev.
    const StepState byHand = state(QStringLiteral("_=x"));
    QCOMPARE(describe(notes::mergeStep(byHand, byHand)), describe(byHand));

    // A save over one replaces it wherever it is held.
    const StepState saved = notes::savedStep(byHand, revision(QStringLiteral("N=y")));
    QCOMPARE(saved.current->history.size(), 1);
    QCOMPARE(describe(notes::mergeStep(byHand, saved)), describe(saved));
    QCOMPARE(describe(notes::mergeStep(saved, byHand)), describe(saved));

    // Two such texts, edited apart, are both kept, in the same order whichever side merges.
    const StepState other = state(QStringLiteral("_=z"));
    const StepState both = notes::mergeStep(byHand, other);
    QCOMPARE(describe(notes::mergeStep(other, byHand)), describe(both));
    QCOMPARE(both.conflicts.size(), 1);
    QVERIFY(both.current->rev.isEmpty() && both.conflicts.first().rev.isEmpty());
    QCOMPARE(QSet<QString>({both.current->text, both.conflicts.first().text}),
             QSet<QString>({QStringLiteral("x"), QStringLiteral("z")}));
}

void TestProjectMerge::save_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first save of a step") << "-"
                                          << "N="
                                          << "N=";
    QTest::newRow("a new text") << "B<A"
                                << "N=x"
                                << "N=x<B,A ~ B<A";
    QTest::newRow("the same text again changes nothing") << "B=x<A"
                                                         << "N=x"
                                                         << "B=x<A";
    QTest::newRow("resolving names every text of the conflict") << "B<A | C<A"
                                                                << "N=x"
                                                                << "N=x<C,B,A ~ C<A ~ B<A";
    QTest::newRow("resolving by keeping the current text still resolves")
        << "B<A | C<A"
        << "N=notes B"
        << "N=notes B<C,B,A ~ C<A ~ B<A";
    QTest::newRow("every parent and its ancestry")
        << "B<B1,B2,B3 | C<C1,C2"
        << "N=x"
        << "N=x<C2,C1,C,B3,B2,B1,B ~ C<C2,C1 ~ B<B3,B2,B1";
}

void TestProjectMerge::save()
{
    QFETCH(QString, before);
    QFETCH(QString, saved);
    QFETCH(QString, expected);
    const StepState after = notes::savedStep(state(before), revision(saved));
    QCOMPARE(describe(after), describe(state(expected)));
}

void TestProjectMerge::save_historyBoundedBySizeNeverDroppingWhatItReplaces()
{
    // A step saved over and over: the newest ancestors stay, up to the bound.
    const int limit = notes::kStepHistoryLimit;
    QStringList ancestors;
    for (int i = 0; i < limit + 500; ++i)
        ancestors.append(u"H" + QString::number(i).rightJustified(5, u'0'));
    const StepState longLived = state(u"B<" + ancestors.join(u','));
    const StepState saved = notes::savedStep(longLived, revision(QStringLiteral("N=x")));
    const QStringList &history = saved.current->history;
    QCOMPARE(history.size(), limit);
    QCOMPARE(history.last(), QStringLiteral("B")); // ids in reverse order: "B" < "H…"
    QCOMPARE(history.first(), ancestors.last());
    QVERIFY(!history.contains(ancestors.first()));

    // A resolve of more versions than the bound names every one of them.
    const StepState many = manyConflicts(limit + 10);
    const StepState resolved = notes::savedStep(many, revision(QStringLiteral("N=x")));
    QCOMPARE(resolved.current->history.size(), limit + 10);
    QCOMPARE(describe(notes::mergeStep(many, resolved)), describe(resolved));
}

void TestProjectMerge::resolve_staysResolved_data()
{
    QTest::addColumn<int>("conflicts");
    QTest::newRow("2") << 2;
    QTest::newRow("33") << 33;
    QTest::newRow("100") << 100;
    QTest::newRow("1000") << 1000;
}

// One window resolves the conflict; the others still show it, and sync services keep copies of
// each version: none of them brings a version back, after the file's round trip too.
void TestProjectMerge::resolve_staysResolved()
{
    QFETCH(int, conflicts);
    const StepState open = manyConflicts(conflicts);
    QCOMPARE(open.conflicts.size() + 1, conflicts);
    StepState resolved = notes::savedStep(open, revision(QStringLiteral("N=x@5000")));
    resolved = ProjectFile::fromJson(bytesOf(resolved)).steps.at(0);
    QCOMPARE(resolved.current->history.size(), conflicts + 1); // and A

    const StepState merged = notes::mergeStep(open, resolved);
    QCOMPARE(describe(merged), describe(resolved));
    QCOMPARE(bytesOf(notes::mergeStep(resolved, open)), bytesOf(resolved));
    const int every = std::max(1, conflicts / 50);
    for (int i = 0; i < conflicts; i += every) {
        const StepState copy = state(u"C" + QString::number(i) + u"@" + QString::number(i) + u"<A");
        QCOMPARE(describe(notes::mergeStep(copy, resolved)), describe(resolved));
    }
    // A colleague's text saved against the old conflict is kept beside the resolution.
    const StepState late =
        notes::savedStep(state(QStringLiteral("C0<A")), revision(QStringLiteral("L=late@6000")));
    const StepState kept = notes::mergeStep(notes::mergeStep(open, late), resolved);
    QCOMPARE(kept.current->text, QStringLiteral("late"));
    QCOMPARE(kept.conflicts.size(), 1);
    QCOMPARE(kept.conflicts.first().text, QStringLiteral("x"));
}

// Two windows on one file take turns: each saves, re-reads, merges and writes, and the other
// reads what was written. Whatever the order, the file ends with every text anyone saved, and
// both windows hold what the file holds.
void TestProjectMerge::twoWindows_convergeOnEveryText()
{
    StepState file = state(QStringLiteral("A"));
    StepState left = file;
    StepState right = file;
    auto save = [&file](StepState &window, const QString &spec) {
        window = notes::savedStep(window, revision(spec));
        file = notes::mergeStep(window, file);
        window = file;
    };
    auto read = [&file](StepState &window) { window = notes::mergeStep(window, file); };

    save(left, QStringLiteral("L1=left"));
    save(right, QStringLiteral("R1=right")); // right never read left's write: a conflict
    read(left);
    QCOMPARE(describe(left), describe(file));
    QCOMPARE(file.conflicts.size(), 1);
    QCOMPARE(file.current->text, QStringLiteral("right"));
    QCOMPARE(file.conflicts.first().text, QStringLiteral("left"));

    save(left, QStringLiteral("L2=both")); // left resolves it
    read(right);
    QCOMPARE(describe(right), describe(file));
    QVERIFY(file.conflicts.isEmpty());
    QCOMPARE(file.current->text, QStringLiteral("both"));

    // A write from a stale copy (a race between read and rename) lands over the resolution:
    // the next read brings the lost text back as a conflict, and the next write keeps it.
    file = state(QStringLiteral("S=stale<A"));
    read(left);
    QCOMPARE(left.conflicts.size(), 1);
    QCOMPARE(QSet<QString>({left.current->text, left.conflicts.first().text}),
             QSet<QString>({QStringLiteral("both"), QStringLiteral("stale")}));
}

namespace {

// Three writers' copies of one step, each saving in turn over a year and now and then taking in
// another's copy, as windows on a synced folder do between the syncs.
std::array<StepState, 3> aYearOfThreeWriters()
{
    std::array<StepState, 3> copies;
    const std::array<QString, 3> who{QStringLiteral("ann"), QStringLiteral("bob"),
                                     QStringLiteral("cem")};
    QRandomGenerator random(20261217);
    qint64 minutes = 0;
    for (int save = 0; save < 1500; ++save) {
        // Mostly minutes apart, some days apart: a year in all.
        minutes += random.bounded(100) < 95 ? random.bounded(1, 30) : random.bounded(1, 4000);
        const std::size_t writer = random.bounded(3);
        StepRevision revision{u"save " + QString::number(save) + u" by " + who.at(writer),
                              who.at(writer),
                              kEpoch.addSecs(minutes * 60),
                              u"r" + QString::number(save).rightJustified(6, u'0'),
                              {}};
        StepState &copy = copies.at(writer);
        copy = notes::savedStep(copy, revision);
        if (random.bounded(4) == 0) {
            const std::size_t other = random.bounded(3);
            copy = notes::mergeStep(copy, copies.at(other));
        }
    }
    return copies;
}

// What the step's earlier versions spend beyond their texts, as the file writes them.
qsizetype beyondTexts(const StepState &s)
{
    qsizetype texts = 0;
    auto count = [&texts](const StepRevision &r) {
        texts += notes::jsonStringToken(r.text).size();
    };
    if (s.current)
        count(*s.current);
    for (const StepRevision &r : s.conflicts)
        count(r);
    for (const StepRevision &r : s.earlier)
        count(r);
    return bytesOf(s).size() - texts;
}

} // namespace

// Copies thinned apart, merged in any order, come to the same versions; and the thinning keeps
// what it promises: every version of the last days, one a day, then one a week, never the
// current one or a conflict, whatever the merging machine's clock.
void TestProjectMerge::threeWriters_aYearOfSaves_thinnedAlikeInAnyOrder()
{
    const std::array<StepState, 3> copies = aYearOfThreeWriters();
    const StepState all =
        notes::mergeStep(notes::mergeStep(copies.at(0), copies.at(1)), copies.at(2));
    const QByteArray bytes = bytesOf(all);
    std::array<int, 3> order{0, 1, 2};
    do {
        const StepState folded =
            notes::mergeStep(notes::mergeStep(copies.at(order.at(0)), copies.at(order.at(1))),
                             copies.at(order.at(2)));
        QCOMPARE(bytesOf(folded), bytes);
        const StepState paired =
            notes::mergeStep(copies.at(order.at(0)),
                             notes::mergeStep(copies.at(order.at(1)), copies.at(order.at(2))));
        QCOMPARE(bytesOf(paired), bytes);
    } while (std::next_permutation(order.begin(), order.end()));
    QCOMPARE(bytesOf(notes::mergeStep(all, all)), bytes);
    for (const StepState &copy : copies)
        QCOMPARE(bytesOf(notes::mergeStep(all, copy)), bytes);
    QCOMPARE(ProjectFile::fromJson(bytes).steps.at(0), all);

    // Every version anyone saved is the current one, a conflict, or an earlier one, or it is
    // one the thinning lets go; the newest of them all is there.
    QVERIFY(all.current);
    QDateTime newest = all.current->changedAt;
    for (const StepRevision &r : all.conflicts)
        newest = std::max(newest, r.changedAt);
    for (const StepState &copy : copies)
        QVERIFY(copy.current->changedAt <= newest);
    const QDate today = newest.date();
    QHash<QDate, int> perDay;
    QHash<qint64, int> perWeek;
    QDateTime last = newest;
    for (const StepRevision &r : all.earlier) {
        QVERIFY2(r.changedAt <= last, qPrintable(r.rev)); // newest first
        last = r.changedAt;
        QVERIFY(r.history.size() <= notes::kEarlierHistoryLimit);
        const QDate day = r.changedAt.date();
        ++perDay[day];
        perWeek[(day.toJulianDay() - QDate(1970, 1, 5).toJulianDay()) / 7] += 1;
    }
    int weeks = 0;
    for (auto it = perDay.cbegin(); it != perDay.cend(); ++it) {
        const qint64 age = it.key().daysTo(today);
        if (age < notes::kEarlierRecentDays)
            QVERIFY(it.value() <= notes::kEarlierPerRecentDay + 1);
        else
            QCOMPARE(it.value(), 1);
    }
    for (auto it = perWeek.cbegin(); it != perWeek.cend(); ++it) {
        const qint64 age = (QDate(1970, 1, 5).toJulianDay() + it.key() * 7 + 6 <
                            today.toJulianDay() - qint64(notes::kEarlierDailyWeeks) * 7)
                               ? 1
                               : 0;
        if (age) {
            QCOMPARE(it.value(), 1);
            ++weeks;
        }
    }
    QVERIFY(weeks <= notes::kEarlierWeeks);
    // The last days hold every version saved in them, each by its author.
    int recentSaves = 0;
    for (const StepRevision &r : all.earlier)
        recentSaves += r.changedAt.date().daysTo(today) < notes::kEarlierRecentDays ? 1 : 0;
    QVERIFY(recentSaves > 0);
    qInfo("earlier versions kept of a year of 1,500 saves: %lld, %lld bytes beyond the texts",
          qlonglong(all.earlier.size()), qlonglong(beyondTexts(all)));
}

// A step saved by three writers, in turn and at once, within one afternoon, more times than a
// history holds ids (the benchmark saves it 10,000 times), then settled by one of them: its
// history is bounded by count, so the file holds at most 200 KB beyond the texts it keeps.
void TestProjectMerge::manySaves_historyWithinItsBudget()
{
    const int saves = notes::kStepHistoryLimit + 300;
    std::array<StepState, 3> copies;
    const auto revisionOf = [](int save, std::size_t writer) {
        return StepRevision{u"Three ideas from the workshop, version " + QString::number(save),
                            QStringLiteral("writer") + QString::number(writer),
                            kEpoch.addMSecs(qint64(save) * 1000),
                            notes::newRevisionId(),
                            {}};
    };
    for (int save = 0; save < saves; ++save) {
        const std::size_t writer = std::size_t(save % 3);
        StepState &copy = copies.at(writer);
        copy = notes::savedStep(copy, revisionOf(save, writer));
        // Every other save meets the last writer's copy first; the others collide.
        if (save % 2 == 0)
            copy = notes::mergeStep(copy, copies.at((writer + 2) % 3));
    }
    StepState all = notes::mergeStep(notes::mergeStep(copies.at(0), copies.at(1)), copies.at(2));
    QVERIFY(!all.conflicts.isEmpty());
    all = notes::savedStep(all, revisionOf(saves, 0));
    QVERIFY(all.earlier.size() <= notes::kEarlierPerRecentDay + 1);
    const qsizetype beyond = beyondTexts(all);
    qInfo("%d saves: %lld earlier versions, %lld bytes beyond the texts", saves + 1,
          qlonglong(all.earlier.size()), qlonglong(beyond));
    QVERIFY2(beyond <= qint64(200) * 1024, qPrintable(QString::number(beyond)));
}

void TestProjectMerge::newRevisionId_carriesItsTime()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QStringList ids;
    for (int i = 0; i < 200; ++i)
        ids.append(notes::newRevisionId());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    for (const QString &id : std::as_const(ids)) {
        // Qt 6.4 names no version above 5: the version and variant are read from the text.
        QVERIFY2(!QUuid(id).isNull() && id.at(14) == u'7' &&
                     QStringLiteral("89ab").contains(id.at(19)),
                 qPrintable(id));
        const qint64 ms = QStringView(id).left(8).toLongLong(nullptr, 16) << 16 |
                          QStringView(id).mid(9, 4).toLongLong(nullptr, 16);
        QVERIFY(ms >= before && ms <= after + 1);
    }
    // Made one after the other, they sort in the order they were made.
    QStringList sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, ids);
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
}

QTEST_GUILESS_MAIN(TestProjectMerge)
#include "tst_projectmerge.moc"
