// The merge of a project's steps on its own: three copies of a step (what this window last read,
// what it holds, what the file holds now), a sync service's conflict copy, and a Save that
// resolves a conflict. Every case says which texts survive and which one is current.
#include "platform/ProjectMerge.h"

#include <QTest>
#include <QTimeZone>

using platform::ProjectSteps;
using platform::StepRevision;
using platform::StepState;

namespace {

// Fixed UTC base for every revision time: a spec's @minutes is an offset from it, and describe
// turns the time back into whole minutes from it, so results never depend on the clock.
const QDateTime kEpoch(QDate(2026, 12, 17), QTime(10, 0), QTimeZone::utc());

// A revision written as NAME[=text][@minutes][<ANCESTOR,ANCESTOR...]: its rev is NAME ("_" for
// none, as in a file written by hand), its text "notes NAME" unless given, saved `minutes` after
// a fixed time, edited from the ancestors, most recent first.
StepRevision revision(QString spec)
{
    StepRevision r;
    // The ancestor list is cut off first, then the minutes, then the text, so a text cannot hold
    // '<' or '@'; for example "C=x@1<B,A" gives history B, A, then minutes 1, rev C and text x.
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
    // An '=' with nothing after it gives an empty text, not the default: "B=" is rev B with text
    // "", while "B" is rev B with text "notes B".
    r.text = eq >= 0 ? spec.mid(eq + 1) : u"notes " + name;
    // Every revision has the same author, so in the no-revs rows only the text and the minutes can
    // differ.
    r.changedBy = QStringLiteral("alice");
    r.changedAt = kEpoch.addSecs(qint64(minutes) * 60);
    return r;
}

// "-" for a step that is not there; else revisions separated by " | ", the current one first.
StepState state(const QString &spec)
{
    StepState s;
    if (spec == u"-")
        return s;
    const QStringList parts = spec.split(QStringLiteral(" | "));
    // The first part becomes current and the rest, in order, the conflicts; the order counts
    // because describe keeps it.
    s.current = revision(parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        s.conflicts.append(revision(parts.at(i)));
    return s;
}

QString describe(const StepRevision &r)
{
    // The author is left out, and the text and minutes are always printed, so "B<A" is described
    // as "B=notes B@0<A" and an expected "_=y@0" matches a parsed "_=y".
    QString text = (r.rev.isEmpty() ? QStringLiteral("_") : r.rev) + u'=' + r.text + u'@' +
                   QString::number(kEpoch.secsTo(r.changedAt) / 60);
    if (!r.history.isEmpty())
        text += u'<' + r.history.join(u',');
    return text;
}

// Everything that matters of a step, so that a failure shows what came out.
QString describe(const StepState &s)
{
    // A step is "-" only when it has neither a current revision nor conflicts; conflicts without a
    // current are shown after "(no current)", so that case cannot pass as a missing step.
    if (!s.current && s.conflicts.isEmpty())
        return QStringLiteral("-");
    QStringList parts{s.current ? describe(*s.current) : QStringLiteral("(no current)")};
    for (const StepRevision &r : s.conflicts)
        parts.append(describe(r));
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Each data-driven slot is paired with a _data slot whose string columns are parsed by state() and
// revision(); results are compared through describe(), so a failure prints both steps in the same
// notation.
class TestProjectMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeWay_data();
    void threeWay();
    void threeWay_isTheSameStepByStep();
    void conflictCopy_data();
    void conflictCopy();
    void save_data();
    void save();
    void save_resolvesAConflictEverywhere();
    void twoWindows_convergeOnEveryText();
};

void TestProjectMerge::threeWay_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("expected");

    // Base A is what this window last read; B, C, D were saved from it.
    QTest::newRow("never written anywhere") << "-"
                                            << "-"
                                            << "-"
                                            << "-";
    QTest::newRow("unchanged") << "A"
                               << "A"
                               << "A"
                               << "A";
    QTest::newRow("changed only on disk") << "A"
                                          << "A"
                                          << "B<A"
                                          << "B<A";
    QTest::newRow("changed only here") << "A"
                                       << "B<A"
                                       << "A"
                                       << "B<A";
    // When both sides change from the base, ours stays current and theirs becomes the conflict, so
    // both texts survive.
    QTest::newRow("changed on both sides: conflict, ours current") << "A"
                                                                   << "B<A"
                                                                   << "C<A"
                                                                   << "B<A | C<A";
    QTest::newRow("same revision on both sides") << "A"
                                                 << "B<A"
                                                 << "B<A"
                                                 << "B<A";
    // Same text on both sides: the revision saved earlier (C at 1 minute, B at 2) is kept, and the
    // other's rev B is put in front of C's history, giving C=x@1<B,A.
    QTest::newRow("same text saved on both sides: the first kept") << "A"
                                                                   << "B=x@2<A"
                                                                   << "C=x@1<A"
                                                                   << "C=x@1<B,A";
    // With equal text and time the tie goes to the smaller rev, B over C, and C joins B's history:
    // B=x<C,A.
    QTest::newRow("same text, same time: the smaller rev kept") << "A"
                                                                << "C=x<A"
                                                                << "B=x<A"
                                                                << "B=x<C,A";
    // An empty text counts as a text of its own, not as a missing step.
    QTest::newRow("an empty text against a text is a conflict") << "A"
                                                                << "B=<A"
                                                                << "C<A"
                                                                << "B=<A | C<A";

    // Removals: a step can leave the file only by another program's hand.
    QTest::newRow("removed on disk, unchanged here") << "A"
                                                     << "A"
                                                     << "-"
                                                     << "-";
    QTest::newRow("removed here, unchanged on disk") << "A"
                                                     << "-"
                                                     << "A"
                                                     << "-";
    // A change survives a removal on the other side, whichever side removed.
    QTest::newRow("removed on disk, changed here: the text stays") << "A"
                                                                   << "B<A"
                                                                   << "-"
                                                                   << "B<A";
    QTest::newRow("removed here, changed on disk: the text stays") << "A"
                                                                   << "-"
                                                                   << "B<A"
                                                                   << "B<A";
    QTest::newRow("removed on both sides") << "A"
                                           << "-"
                                           << "-"
                                           << "-";
    QTest::newRow("added on disk") << "-"
                                   << "-"
                                   << "A"
                                   << "A";
    QTest::newRow("added here") << "-"
                                << "A"
                                << "-"
                                << "A";
    // Without "=", A and B carry different texts, "notes A" and "notes B", so adding on both sides
    // conflicts; with one text, as in the next row, the smaller rev A is kept with B as its
    // ancestor.
    QTest::newRow("added on both sides: conflict") << "-"
                                                   << "A"
                                                   << "B"
                                                   << "A | B";
    QTest::newRow("added on both sides with one text") << "-"
                                                       << "A=x"
                                                       << "B=x"
                                                       << "A=x<B";

    // Ancestry: a revision edited into another is old, not a conflict.
    QTest::newRow("disk holds an ancestor of ours") << "A"
                                                    << "C<B,A"
                                                    << "B<A"
                                                    << "C<B,A";
    // A revision whose history names the other side's rev is the newer one and wins outright; here
    // C's history holds B.
    QTest::newRow("ours is an ancestor of the disk's") << "A"
                                                       << "B<A"
                                                       << "C<B,A"
                                                       << "C<B,A";
    QTest::newRow("disk went on from our last write") << "B<A"
                                                      << "B<A"
                                                      << "D<C,B,A"
                                                      << "D<C,B,A";
    // The disk's C was edited from A, not from our last write B (its history lacks B), so C is a
    // rival text, not a newer one.
    QTest::newRow("disk written from a copy older than our last write") << "B<A"
                                                                        << "B<A"
                                                                        << "C<A"
                                                                        << "B<A | C<A";
    // A, found in the history of B, is older than what we hold, so the disk's copy is dropped.
    QTest::newRow("disk holds an old copy of the step") << "B<A"
                                                        << "B<A"
                                                        << "A"
                                                        << "B<A";

    // Conflicts already open on one side or both.
    QTest::newRow("conflict on disk, unchanged here") << "A"
                                                      << "A"
                                                      << "B<A | C<A"
                                                      << "B<A | C<A";
    QTest::newRow("conflict here, unchanged on disk") << "A"
                                                      << "B<A | C<A"
                                                      << "A"
                                                      << "B<A | C<A";
    QTest::newRow("the same conflict in another order") << "A"
                                                        << "B<A | C<A"
                                                        << "C<A | B<A"
                                                        << "B<A | C<A";
    // Here the new text from disk goes in the conflicts right after our current, ahead of our
    // other conflict: B | D | C.
    QTest::newRow("conflict here, a third text on disk") << "A"
                                                         << "B<A | C<A"
                                                         << "D<A"
                                                         << "B<A | D<A | C<A";
    QTest::newRow("resolved on disk") << "B<A | C<A"
                                      << "B<A | C<A"
                                      << "D<B,C,A"
                                      << "D<B,C,A";
    QTest::newRow("resolved here, disk went on with it") << "B<A | C<A"
                                                         << "D<B,C,A"
                                                         << "B<A | C<A"
                                                         << "D<B,C,A";
    // D's history names B and C, which drop out, while E does not descend from D and stays as a
    // conflict.
    QTest::newRow("resolved here while another text arrived on disk") << "B<A | C<A"
                                                                      << "D<B,C,A"
                                                                      << "B<A | C<A | E<A"
                                                                      << "D<B,C,A | E<A";
    // Two different resolutions are two rival texts; ours stays current.
    QTest::newRow("resolved on both sides differently") << "B<A | C<A"
                                                        << "D<B,C,A"
                                                        << "E<B,C,A"
                                                        << "D<B,C,A | E<B,C,A";

    // Revisions without a rev are known by their text, author and time alone.
    QTest::newRow("no revs: changed only on disk") << "_=x"
                                                   << "_=x"
                                                   << "_=y"
                                                   << "_=y@0";
    // Without revs, identity rests on text, author and time; all three share author and time, so
    // the differing texts x, y and z make three different revisions.
    QTest::newRow("no revs: changed on both sides") << "_=x"
                                                    << "_=y"
                                                    << "_=z"
                                                    << "_=y@0 | _=z@0";
}

void TestProjectMerge::threeWay()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, expected);
    const StepState merged = platform::mergeStep(state(base), state(ours), state(theirs));
    QCOMPARE(describe(merged), describe(state(expected)));
}

// Steps merge independently: with every slot starting at A, a change here, a change on disk and a
// removal on disk in three different slots each come out as the single-step rules give, and an
// untouched slot stays A.
void TestProjectMerge::threeWay_isTheSameStepByStep()
{
    ProjectSteps base;
    ProjectSteps ours;
    ProjectSteps theirs;
    base.fill(state(QStringLiteral("A")));
    ours = base;
    theirs = base;
    ours.at(3) = state(QStringLiteral("B<A"));   // Ideate saved here
    theirs.at(2) = state(QStringLiteral("C<A")); // Frame saved by a colleague
    theirs.at(5) = state(QStringLiteral("-"));   // Implement removed elsewhere

    const ProjectSteps merged = platform::mergeSteps(base, ours, theirs);
    QCOMPARE(describe(merged.at(0)), describe(state(QStringLiteral("A"))));
    QCOMPARE(describe(merged.at(2)), describe(state(QStringLiteral("C<A"))));
    QCOMPARE(describe(merged.at(3)), describe(state(QStringLiteral("B<A"))));
    QCOMPARE(describe(merged.at(5)), QStringLiteral("-"));
}

// Two-way rows with no base, the project as held against a sync service's conflict copy: ancestry
// decides, and rivals become conflicts with the project's current kept first.
void TestProjectMerge::conflictCopy_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("expected");

    QTest::newRow("identical") << "B<A"
                               << "B<A"
                               << "B<A";
    QTest::newRow("copy holds an ancestor") << "C<B,A"
                                            << "B<A"
                                            << "C<B,A";
    QTest::newRow("copy holds a descendant") << "B<A"
                                             << "C<B,A"
                                             << "C<B,A";
    QTest::newRow("diverged from one base: conflict, project's current") << "B<A"
                                                                         << "C<A"
                                                                         << "B<A | C<A";
    QTest::newRow("no common ancestry: conflict") << "B"
                                                  << "C"
                                                  << "B | C";
    // As in the three-way merge, the earlier save (B at 1 minute) is kept and C goes in front of
    // its history.
    QTest::newRow("the same text saved twice") << "B=x@1<A"
                                               << "C=x@2<A"
                                               << "B=x@1<C,A";
    QTest::newRow("copy lacks the step") << "B<A"
                                         << "-"
                                         << "B<A";
    QTest::newRow("project lacks the step") << "-"
                                            << "B<A"
                                            << "B<A";
    // The copy's own conflicts follow the project's current in their order: B | C | D.
    QTest::newRow("copy holds a conflict of its own") << "B<A"
                                                      << "C<A | D<A"
                                                      << "B<A | C<A | D<A";
    // A resolution whose history names every text of the conflict wins from either side.
    QTest::newRow("copy's conflict resolved in the project") << "D<B,C,A"
                                                             << "B<A | C<A"
                                                             << "D<B,C,A";
    QTest::newRow("project's conflict resolved in the copy") << "B<A | C<A"
                                                             << "D<B,C,A"
                                                             << "D<B,C,A";
}

void TestProjectMerge::conflictCopy()
{
    QFETCH(QString, project);
    QFETCH(QString, copy);
    QFETCH(QString, expected);
    const StepState merged = platform::mergeConflictCopyStep(state(project), state(copy));
    QCOMPARE(describe(merged), describe(state(expected)));
}

// Save rows: before is the step as held, saved the revision written by Save, expected the step
// afterwards.
void TestProjectMerge::save_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("expected");

    // With nothing before, the saved revision keeps an empty history, and an empty text is still
    // saved.
    QTest::newRow("first save of a step") << "-"
                                          << "N="
                                          << "N=";
    // The new revision's history is the previous current rev followed by that rev's own history:
    // B, then A.
    QTest::newRow("a new text") << "B<A"
                                << "N=x"
                                << "N=x<B,A";
    // A save whose text equals the current one, with no conflict open, leaves the step as it was,
    // and the new rev N is not kept.
    QTest::newRow("the same text again changes nothing") << "B=x<A"
                                                         << "N=x"
                                                         << "B=x<A";
    // Resolving a conflict makes every rev it held a parent, B then C, followed once by their
    // shared ancestor A.
    QTest::newRow("resolving names every text of the conflict") << "B<A | C<A"
                                                                << "N=x"
                                                                << "N=x<B,C,A";
    // Even a text equal to the current one makes a new revision while a conflict is open, which is
    // what lets the resolution win in other windows' merges.
    QTest::newRow("resolving by keeping the current text still resolves") << "B<A | C<A"
                                                                          << "N=notes B"
                                                                          << "N=notes B<B,C,A";
    // Ancestors are taken level by level across the parents: B and C, then B1 and C1, then B2 and
    // C2, then B3 once C's list has run out.
    QTest::newRow("each parent keeps its nearest ancestors") << "B<B1,B2,B3 | C<C1,C2"
                                                             << "N=x"
                                                             << "N=x<B,C,B1,C1,B2,C2,B3";
}

void TestProjectMerge::save()
{
    QFETCH(QString, before);
    QFETCH(QString, saved);
    QFETCH(QString, expected);
    const StepState after = platform::savedStep(state(before), revision(saved));
    QCOMPARE(describe(after), describe(state(expected)));
}

void TestProjectMerge::save_resolvesAConflictEverywhere()
{
    // A long history is cut at the bound, nearest first.
    QStringList ancestors;
    // Forty ancestors, H0 to H39, give B a history longer than the bound.
    for (int i = 0; i < 40; ++i)
        ancestors.append(u"H" + QString::number(i));
    const StepState longLived = state(u"B<" + ancestors.join(u','));
    const StepState saved = platform::savedStep(longLived, revision(QStringLiteral("N=x")));
    // With the history built as in the "a new text" row (B, H0, H1 and so on, nearest first), a
    // last entry of H30 means the bound kept B and H0 through H30 and cut H31 to H39.
    QCOMPARE(saved.current->history.size(), platform::kStepHistoryLimit);
    QCOMPARE(saved.current->history.first(), QStringLiteral("B"));
    QCOMPARE(saved.current->history.last(), QStringLiteral("H30"));

    // The other window still shows the conflict; the resolution reaches it, and nothing it
    // shows comes back.
    const StepState conflict = state(QStringLiteral("B<A | C<A"));
    const StepState resolved = platform::savedStep(conflict, revision(QStringLiteral("N=x")));
    // Merging with the old conflict as both base and ours gives exactly the resolution, since its
    // history names B and C.
    QCOMPARE(describe(platform::mergeStep(conflict, conflict, resolved)), describe(resolved));
    // A conflict copy still holding B and C adds nothing back to the resolved step.
    QCOMPARE(describe(platform::mergeConflictCopyStep(resolved, conflict)), describe(resolved));
}

// Two windows on one file take turns: each saves, re-reads, merges and writes, and the other
// reads what was written. Whatever the order, the file ends with every text anyone saved.
void TestProjectMerge::twoWindows_convergeOnEveryText()
{
    // One window's view: base is what it last read or wrote, ours what it shows; the file is
    // shared by both windows.
    struct Window {
        StepState base;
        StepState ours;
    };
    StepState file = state(QStringLiteral("A"));
    Window left{file, file};
    Window right{file, file};
    // Save edits ours, merges it into the file against the old base, and only then sets both base
    // and ours to the written file, as a window does after writing.
    auto save = [&file](Window &w, const QString &spec) {
        w.ours = platform::savedStep(w.ours, revision(spec));
        file = platform::mergeStep(w.base, w.ours, file);
        w.base = w.ours = file;
    };
    // Read merges the file into ours against the old base and then takes the file as the new base;
    // ours may keep texts the file lacks.
    auto read = [&file](Window &w) {
        w.ours = platform::mergeStep(w.base, w.ours, file);
        w.base = file;
    };

    save(left, QStringLiteral("L1=left"));
    // Right's base is still A, so its R1 and the file's L1 both changed from A: R1 stays current
    // and L1 becomes the conflict, as the checks below expect.
    save(right, QStringLiteral("R1=right")); // right never read left's write: a conflict
    read(left);
    QCOMPARE(describe(left.ours), describe(file));
    QCOMPARE(file.conflicts.size(), 1);
    QCOMPARE(file.current->text, QStringLiteral("right"));
    QCOMPARE(file.conflicts.first().text, QStringLiteral("left"));

    // Saving over the open conflict gives L2 with history R1, L1, A, which the right window's read
    // then takes whole.
    save(left, QStringLiteral("L2=both")); // left resolves it
    read(right);
    QCOMPARE(describe(right.ours), describe(file));
    QVERIFY(file.conflicts.isEmpty());
    QCOMPARE(file.current->text, QStringLiteral("both"));

    // A write from a stale copy (a race between read and rename) lands over the resolution:
    // the next read brings the lost text back as a conflict, and the next write keeps it.
    file = state(QStringLiteral("S=stale<A"));
    // The file's S was edited from A, not from L2, and left's base is L2, so the read keeps L2
    // current and S comes back as a conflict, as in the "disk written from a copy older than our
    // last write" row.
    read(left);
    QCOMPARE(left.ours.current->text, QStringLiteral("both"));
    QCOMPARE(left.ours.conflicts.size(), 1);
    QCOMPARE(left.ours.conflicts.first().text, QStringLiteral("stale"));
}

QTEST_GUILESS_MAIN(TestProjectMerge)
#include "tst_projectmerge.moc"
