// One project file, several parties: two windows saving in turn and at once, a writer from an
// old copy, an outside writer that leaves the file cut short, the conflict copies of sync
// services, and another program holding the file. Afterwards the file holds every saved text,
// each window shows it, and nothing invalid was ever taken for the project.
#include "support/SharedProjectFile.h"
#include "support/TempDataHome.h"

#include "notes/ConflictCopies.h"
#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"
#include "notes/ProjectStore.h"
#include "platform/StoreFileOperations.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using notes::ProjectFile;
using notes::ProjectStore;
using notes::StepRevision;
using notes::StepState;
using sharedproject::openWatched;
using sharedproject::renamedElsewhere;
using sharedproject::replaceWith;
using sharedproject::savedElsewhere;
using sharedproject::textsOf;
using sharedproject::textsOnDisk;

namespace {

std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A share where another program holds the file for its first `refusals` renames.
class HeldFile final : public platform::StoreFileOperations {
public:
    explicit HeldFile(int refusals)
        : m_refusals(refusals)
    {}

    QString commit(platform::StoreTemporary &file) override
    {
        m_holding = m_refusals > 0;
        if (m_holding) {
            --m_refusals;
            ++refused;
            return QStringLiteral("Access is denied.");
        }
        return StoreFileOperations::commit(file);
    }
    bool isHeld(const QString &) override { return m_holding; }
    void release() { m_refusals = 0; }

    int refused = 0;

private:
    int m_refusals;
    bool m_holding = false;
};

// A share that counts the store's replaces of the file.
class CountedWrites final : public platform::StoreFileOperations {
public:
    explicit CountedWrites(int *count)
        : m_count(count)
    {}

    QString commit(platform::StoreTemporary &file) override
    {
        ++*m_count;
        return StoreFileOperations::commit(file);
    }

private:
    int *m_count;
};

bool sameTexts(QStringList a, QStringList b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Long enough for each watcher to look some thirty times (openWatched's pace).
constexpr int kRestMs = 2000;

} // namespace

class TestSharedProject : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void twoWindows_inTurn_eachShowsTheOthersSteps();
    void twoWindows_sameStepAtOnce_keepBothUntilOneResolves();
    void twoWindows_inConflict_comeToRest();
    void twoWindows_eachWithItsOwnTextFirst_comeToRest();
    void resolveOfManyConflicts_staysResolved();
    void writerFromAnOldCopy_losesNothing();
    void writerFromAnOldCopy_keepsTheStepsItLacks();
    void outsideWriter_cutShort_isNeverTaken();
    void conflictCopy_mergedAndPutAway_data();
    void conflictCopy_mergedAndPutAway();
    void conflictCopy_atOpening();
    void lookalikes_andUnreadableCopies_areLeftAlone();
    void rename_mergedAgainstTheNameThisWindowRead_data();
    void rename_mergedAgainstTheNameThisWindowRead();
    void rename_arrivesInTheOtherWindow_andEachRenameTakesTurns();
    void heldFile_saveLandsOnceReleased();
    void heldFile_tooLong_failsKeepsTheTextAndTheNextSaveLands();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestSharedProject::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    m_path = m_dir.filePath(QStringLiteral("Intake.voq"));
    ProjectStore::create(m_path, QStringLiteral("Intake"), {QStringLiteral("one")});
}

void TestSharedProject::twoWindows_inTurn_eachShowsTheOthersSteps()
{
    const std::unique_ptr<ProjectStore> left = openWatched(m_path);
    const std::unique_ptr<ProjectStore> right = openWatched(m_path);
    QSignalSpy arrived(right.get(), &ProjectStore::stepsChangedOnDisk);
    QSignalSpy ownEcho(left.get(), &ProjectStore::stepsChangedOnDisk);

    QVERIFY(finishes(left->writeText(3, QStringLiteral("frame, by left"))));
    QTRY_COMPARE(right->text(3), QStringLiteral("frame, by left"));
    QCOMPARE(arrived.first().first().value<QList<int>>(), QList<int>{3});

    QVERIFY(finishes(right->writeText(4, QStringLiteral("ideate, by right"))));
    QTRY_COMPARE(left->text(4), QStringLiteral("ideate, by right"));
    QCOMPARE(right->text(3), QStringLiteral("frame, by left"));
    // A window's own saves never come back to it as changes.
    for (const QList<QVariant> &report : std::as_const(ownEcho))
        QCOMPARE(report.first().value<QList<int>>(), QList<int>{4});
    QCOMPARE(textsOnDisk(m_path, 3), QStringList{QStringLiteral("frame, by left")});
    QCOMPARE(textsOnDisk(m_path, 4), QStringList{QStringLiteral("ideate, by right")});
    QCOMPARE(textsOnDisk(m_path, 1), QStringList{QStringLiteral("one")});
}

void TestSharedProject::twoWindows_sameStepAtOnce_keepBothUntilOneResolves()
{
    const std::unique_ptr<ProjectStore> left = openWatched(m_path);
    const std::unique_ptr<ProjectStore> right = openWatched(m_path);
    // Both saves before either has read the other's.
    QFuture<bool> a = left->writeText(4, QStringLiteral("left's idea"));
    QFuture<bool> b = right->writeText(4, QStringLiteral("right's idea"));
    QVERIFY(finishes(a) && finishes(b));
    QVERIFY(a.result() && b.result());

    const QStringList both{QStringLiteral("right's idea"), QStringLiteral("left's idea")};
    QCOMPARE(textsOnDisk(m_path, 4), both);
    QCOMPARE(textsOf(right->steps().at(3)), both);
    QTRY_COMPARE(textsOf(left->steps().at(3)), both);
    // Each text says who wrote it and when.
    const StepState &conflict = left->steps().at(3);
    QCOMPARE(conflict.current->changedBy, ProjectStore::userName());
    QVERIFY(conflict.conflicts.first().changedAt.isValid());

    // Left keeps what it wants: its Save resolves the conflict for both.
    QVERIFY(finishes(left->writeText(4, QStringLiteral("both ideas"))));
    QCOMPARE(textsOnDisk(m_path, 4), QStringList{QStringLiteral("both ideas")});
    QTRY_COMPARE(textsOf(right->steps().at(3)), QStringList{QStringLiteral("both ideas")});
}

// Both windows hold both texts, each its own as it saved it. Once each has the other's, neither
// has anything the file lacks: the file is replaced at most once more by each, then never, and
// both windows hold the step as the file does.
void TestSharedProject::twoWindows_inConflict_comeToRest()
{
    int leftWrites = 0;
    int rightWrites = 0;
    const std::unique_ptr<ProjectStore> left =
        openWatched(m_path, std::make_unique<CountedWrites>(&leftWrites));
    const std::unique_ptr<ProjectStore> right =
        openWatched(m_path, std::make_unique<CountedWrites>(&rightWrites));
    QFuture<bool> a = left->writeText(4, QStringLiteral("left's idea"));
    QFuture<bool> b = right->writeText(4, QStringLiteral("right's idea"));
    QVERIFY(finishes(a) && finishes(b));

    const QStringList both{QStringLiteral("left's idea"), QStringLiteral("right's idea")};
    QTRY_VERIFY(sameTexts(textsOf(left->steps().at(3)), both) &&
                sameTexts(textsOf(right->steps().at(3)), both) &&
                sameTexts(textsOnDisk(m_path, 4), both));
    left->checkForChanges();
    right->checkForChanges();
    const auto writes = [&] { return leftWrites + rightWrites; };
    QVERIFY(!QTest::qWaitFor([&] { return writes() > 4; }, kRestMs));
    const int atRest = writes();
    QVERIFY(!QTest::qWaitFor([&] { return writes() > atRest; }, kRestMs));
    const notes::ProjectSteps onDisk = ProjectFile::fromJson(*fileBytes(m_path)).steps;
    QVERIFY(left->steps() == onDisk);
    QVERIFY(right->steps() == onDisk);
}

// As a sync service leaves two machines after saves on one step while apart: each window holds
// both texts, its own first. Either file is a merge of the same versions: nobody writes.
void TestSharedProject::twoWindows_eachWithItsOwnTextFirst_comeToRest()
{
    ProjectFile project = ProjectFile::fromJson(*fileBytes(m_path));
    const StepState base = project.steps.at(3);
    const StepRevision ann =
        *notes::savedStep(
             base, sharedproject::revisionBy(QStringLiteral("ann"), QStringLiteral("ann's idea")))
             .current;
    const StepRevision bob =
        *notes::savedStep(
             base, sharedproject::revisionBy(QStringLiteral("bob"), QStringLiteral("bob's idea")))
             .current;
    int annWrites = 0;
    int bobWrites = 0;
    project.steps.at(3) = StepState{ann, {bob}, {}};
    QVERIFY(replaceWith(m_path, project.toJson()));
    const std::unique_ptr<ProjectStore> annWindow =
        openWatched(m_path, std::make_unique<CountedWrites>(&annWrites));
    project.steps.at(3) = StepState{bob, {ann}, {}};
    QVERIFY(replaceWith(m_path, project.toJson()));
    const std::unique_ptr<ProjectStore> bobWindow =
        openWatched(m_path, std::make_unique<CountedWrites>(&bobWrites));

    annWindow->checkForChanges();
    bobWindow->checkForChanges();
    const auto writes = [&] { return annWrites + bobWrites; };
    QVERIFY(!QTest::qWaitFor([&] { return annWrites > 1 || bobWrites > 1; }, kRestMs));
    const int atRest = writes();
    QVERIFY(!QTest::qWaitFor([&] { return writes() > atRest; }, kRestMs));
    const QStringList both{QStringLiteral("ann's idea"), QStringLiteral("bob's idea")};
    QVERIFY(sameTexts(textsOnDisk(m_path, 4), both));
    const notes::ProjectSteps onDisk = ProjectFile::fromJson(*fileBytes(m_path)).steps;
    QVERIFY(annWindow->steps() == onDisk);
    QVERIFY(bobWindow->steps() == onDisk);
}

// A resolve names every version it replaces, however many: a window that only has the project
// open takes it, and never writes the conflict back.
void TestSharedProject::resolveOfManyConflicts_staysResolved()
{
    constexpr int kVersions = 100;
    {
        ProjectFile project = ProjectFile::fromJson(*fileBytes(m_path));
        const StepState base = project.steps.at(1);
        StepState conflict;
        for (int i = 0; i < kVersions; ++i) {
            conflict = notes::mergeStep(
                conflict, notes::savedStep(
                              base, sharedproject::revisionBy(u"user" + QString::number(i),
                                                              u"version " + QString::number(i))));
        }
        project.steps.at(1) = conflict;
        QVERIFY(replaceWith(m_path, project.toJson()));
    }
    const std::unique_ptr<ProjectStore> left = openWatched(m_path);
    int rightWrites = 0;
    const std::unique_ptr<ProjectStore> right =
        openWatched(m_path, std::make_unique<CountedWrites>(&rightWrites));
    QCOMPARE(right->steps().at(1).conflicts.size(), kVersions - 1);

    QVERIFY(finishes(left->writeText(2, QStringLiteral("resolved"), left->steps().at(1))));
    const QStringList resolved{QStringLiteral("resolved")};
    QTRY_COMPARE(textsOf(right->steps().at(1)), resolved);
    right->checkForChanges();
    QVERIFY(!QTest::qWaitFor([&] { return rightWrites > 0; }, kRestMs));
    QCOMPARE(textsOnDisk(m_path, 2), resolved);
}

// A colleague's program read the file before this window saved and wrote after: its file lacks
// this window's text. The window notices, keeps both, and writes them back.
void TestSharedProject::writerFromAnOldCopy_losesNothing()
{
    const QByteArray before = *fileBytes(m_path);
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QVERIFY(finishes(store->writeText(2, QStringLiteral("mine"))));
    QVERIFY(replaceWith(
        m_path, savedElsewhere(before, 2, QStringLiteral("bob"), QStringLiteral("theirs"))));

    // The one saved last is the current one.
    const QStringList both{QStringLiteral("theirs"), QStringLiteral("mine")};
    QTRY_COMPARE(textsOf(store->steps().at(1)), both);
    QTRY_COMPARE(textsOnDisk(m_path, 2), both);
    QCOMPARE(store->steps().at(1).current->changedBy, QStringLiteral("bob"));
}

// A colleague's copy, made before this window wrote Define and Frame, saved over the file: it
// lacks those steps, which is no removal. They stay here and go back into the file.
void TestSharedProject::writerFromAnOldCopy_keepsTheStepsItLacks()
{
    const QByteArray before = *fileBytes(m_path);
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QVERIFY(finishes(store->writeText(2, QStringLiteral("define"))));
    QVERIFY(finishes(store->writeText(3, QStringLiteral("frame"))));
    QVERIFY(replaceWith(
        m_path, savedElsewhere(before, 1, QStringLiteral("bob"), QStringLiteral("one, by bob"))));

    QTRY_COMPARE(store->text(1), QStringLiteral("one, by bob"));
    QCOMPARE(store->text(2), QStringLiteral("define"));
    QCOMPARE(store->text(3), QStringLiteral("frame"));
    QTRY_COMPARE(textsOnDisk(m_path, 2), QStringList{QStringLiteral("define")});
    QCOMPARE(textsOnDisk(m_path, 3), QStringList{QStringLiteral("frame")});
    QCOMPARE(textsOnDisk(m_path, 1), QStringList{QStringLiteral("one, by bob")});
}

void TestSharedProject::outsideWriter_cutShort_isNeverTaken()
{
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QSignalSpy arrived(store.get(), &ProjectStore::stepsChangedOnDisk);
    auto *watcher = store->findChild<notes::ProjectWatcher *>();
    QVERIFY(watcher);
    QSignalSpy looked(watcher, &notes::ProjectWatcher::fileChanged);
    const QByteArray next =
        savedElsewhere(*fileBytes(m_path), 1, QStringLiteral("bob"), QStringLiteral("one, edited"));

    for (const QByteArray &partial : {QByteArray(), next.left(next.size() / 2)}) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(partial), partial.size());
        file.close();
        looked.clear();
        store->checkForChanges();
        QTRY_COMPARE(looked.size(), 1);
        QCOMPARE(store->text(1), QStringLiteral("one"));
        QVERIFY(arrived.isEmpty());
    }
    QVERIFY(replaceWith(m_path, next));
    QTRY_COMPARE(store->text(1), QStringLiteral("one, edited"));
    QCOMPARE(arrived.size(), 1);
}

void TestSharedProject::conflictCopy_mergedAndPutAway_data()
{
    QTest::addColumn<QString>("copyName");
    QTest::newRow("Syncthing") << "Intake.sync-conflict-20261217-101500-ABCDEF7.voq";
    QTest::newRow("Nextcloud") << "Intake (conflicted copy 2026-12-17 101500).voq";
    QTest::newRow("Dropbox") << "Intake (Bob's conflicted copy 2026-12-17).voq";
    QTest::newRow("OneDrive") << "Intake-LAB-PC2.voq";
}

// The service kept one side as the file and the other as a copy beside it.
void TestSharedProject::conflictCopy_mergedAndPutAway()
{
    QFETCH(QString, copyName);
    const QByteArray base = *fileBytes(m_path);
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QVERIFY(finishes(store->writeText(1, QStringLiteral("one, here"))));

    const QString copy = m_dir.filePath(copyName);
    QVERIFY(replaceWith(
        copy, savedElsewhere(base, 1, QStringLiteral("bob"), QStringLiteral("one, there"))));
    const QStringList both{QStringLiteral("one, there"), QStringLiteral("one, here")};
    QTRY_COMPARE(textsOf(store->steps().at(0)), both);
    QTRY_VERIFY(!QFile::exists(copy));
    QCOMPARE(textsOnDisk(m_path, 1), both);
    const QString merged =
        QDir(m_dir.filePath(notes::kMergedCopiesFolder.toString())).filePath(copyName);
    QVERIFY(QFile::exists(merged));

    // Once merged, the copy is old news: a later look changes nothing.
    store->checkForChanges();
    QVERIFY(finishes(store->writeText(6, QStringLiteral("six"))));
    QCOMPARE(textsOnDisk(m_path, 1), both);
}

void TestSharedProject::conflictCopy_atOpening()
{
    const QString copy =
        m_dir.filePath(QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7.voq"));
    QVERIFY(replaceWith(copy, savedElsewhere(*fileBytes(m_path), 5, QStringLiteral("bob"),
                                             QStringLiteral("five"))));
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QTRY_COMPARE(store->text(5), QStringLiteral("five"));
    QTRY_VERIFY(!QFile::exists(copy));
    QCOMPARE(textsOnDisk(m_path, 5), QStringList{QStringLiteral("five")});
}

void TestSharedProject::lookalikes_andUnreadableCopies_areLeftAlone()
{
    // Another project that only looks like a OneDrive copy by its name, a copy still arriving,
    // and a file that is no project at all.
    const QString otherProject = m_dir.filePath(QStringLiteral("Intake-Q3.voq"));
    ProjectStore::create(otherProject, QStringLiteral("Intake, third quarter"),
                         {QStringLiteral("other")});
    const QString arriving =
        m_dir.filePath(QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7.voq"));
    const QByteArray whole =
        savedElsewhere(*fileBytes(m_path), 2, QStringLiteral("bob"), QStringLiteral("two"));
    QVERIFY(replaceWith(arriving, whole.left(30)));
    const QString garbage =
        m_dir.filePath(QStringLiteral("Intake (Bob's conflicted copy 2026-12-17).voq"));
    QVERIFY(replaceWith(garbage, "not a project"));

    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QVERIFY(finishes(store->writeText(6, QStringLiteral("six"))));
    store->checkForChanges();
    QVERIFY(finishes(store->writeText(6, QStringLiteral("six, again"))));
    QCOMPARE(store->text(1), QStringLiteral("one"));
    QVERIFY(QFile::exists(otherProject));
    QVERIFY(QFile::exists(arriving));
    QCOMPARE(fileBytes(garbage), QByteArray("not a project"));

    // The copy finishes arriving: now it is merged.
    QVERIFY(replaceWith(arriving, whole));
    QTRY_COMPARE(store->text(2), QStringLiteral("two"));
    QTRY_VERIFY(!QFile::exists(arriving));
    QVERIFY(QFile::exists(otherProject));
}

void TestSharedProject::rename_mergedAgainstTheNameThisWindowRead_data()
{
    QTest::addColumn<QString>("ours");   // empty: this window keeps the name
    QTest::addColumn<QString>("theirs"); // empty: the colleague keeps it
    QTest::addColumn<QString>("merged");
    QTest::newRow("renamed here") << "Intake, ours" << QString() << "Intake, ours";
    QTest::newRow("renamed there") << QString() << "Intake, theirs"
                                   << "Intake, theirs";
    QTest::newRow("renamed on both sides") << "Intake, ours"
                                           << "Intake, theirs"
                                           << "Intake, ours";
    QTest::newRow("neither") << QString() << QString() << "Intake";
}

// A colleague saved (and perhaps renamed) after this window read the file, before its save:
// the save merges the name as it merges the steps, and loses neither side's step.
void TestSharedProject::rename_mergedAgainstTheNameThisWindowRead()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, merged);
    const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
    QSignalSpy renamed(store.get(), &ProjectStore::nameChanged);
    QByteArray colleague =
        savedElsewhere(*fileBytes(m_path), 2, QStringLiteral("bob"), QStringLiteral("two, bob"));
    if (!theirs.isEmpty())
        colleague = renamedElsewhere(colleague, theirs);
    QVERIFY(replaceWith(m_path, colleague));

    QFuture<bool> named;
    if (!ours.isEmpty())
        named = store->rename(ours);
    QFuture<bool> saved = store->writeText(3, QStringLiteral("three, mine"));
    store->flush(); // before the watcher brings the colleague's file: the save merges it
    QVERIFY(finishes(saved) && saved.result());
    if (!ours.isEmpty())
        QVERIFY(finishes(named) && named.result());

    QCOMPARE(store->name(), merged);
    QCOMPARE(ProjectFile::fromJson(*fileBytes(m_path)).name, merged);
    QCOMPARE(textsOnDisk(m_path, 2), QStringList{QStringLiteral("two, bob")});
    QCOMPARE(textsOnDisk(m_path, 3), QStringList{QStringLiteral("three, mine")});
    // Told once for each name this window came to show.
    QCOMPARE(renamed.size(), int(!ours.isEmpty()) + int(ours.isEmpty() && !theirs.isEmpty()));
}

void TestSharedProject::rename_arrivesInTheOtherWindow_andEachRenameTakesTurns()
{
    const std::unique_ptr<ProjectStore> left = openWatched(m_path);
    const std::unique_ptr<ProjectStore> right = openWatched(m_path);
    QSignalSpy rightTold(right.get(), &ProjectStore::nameChanged);

    QVERIFY(finishes(left->rename(QStringLiteral("Intake, by left"))));
    QTRY_COMPARE(right->name(), QStringLiteral("Intake, by left"));
    QCOMPARE(rightTold.size(), 1);
    // Right never renamed it: its next save keeps left's name, not the one right opened with.
    QVERIFY(finishes(right->writeText(4, QStringLiteral("four, by right"))));
    QCOMPARE(ProjectFile::fromJson(*fileBytes(m_path)).name, QStringLiteral("Intake, by left"));

    // Now right renames, after left did: left, which renamed before, takes right's name.
    QVERIFY(finishes(right->rename(QStringLiteral("Intake, by right"))));
    QTRY_COMPARE(left->name(), QStringLiteral("Intake, by right"));
    QTRY_COMPARE(left->text(4), QStringLiteral("four, by right"));
    QVERIFY(finishes(left->writeText(5, QStringLiteral("five, by left"))));
    QCOMPARE(ProjectFile::fromJson(*fileBytes(m_path)).name, QStringLiteral("Intake, by right"));
    // The same name again writes nothing.
    const QByteArray before = *fileBytes(m_path);
    QVERIFY(finishes(left->rename(QStringLiteral("Intake, by right"))));
    QCOMPARE(*fileBytes(m_path), before);
}

void TestSharedProject::heldFile_saveLandsOnceReleased()
{
    auto operations = std::make_unique<HeldFile>(3);
    HeldFile &held = *operations;
    const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path, std::move(operations));
    store->setHeldRetryTiming({10ms, 40ms, 3s});
    const QByteArray before = *fileBytes(m_path);
    QSignalSpy failed(store.get(), &ProjectStore::saveFailed);

    QFuture<bool> saved = store->writeText(2, QStringLiteral("two"));
    QTRY_VERIFY(held.refused >= 1);
    QCOMPARE(fileBytes(m_path), before); // never removed, never half replaced
    QFuture<bool> later = store->writeText(3, QStringLiteral("three")); // while it waits
    QVERIFY(finishes(saved) && finishes(later));
    QVERIFY(saved.result() && later.result());
    QCOMPARE(held.refused, 3);
    QVERIFY(failed.isEmpty());
    const std::unique_ptr<ProjectStore> fresh = ProjectStore::open(m_path);
    QCOMPARE(fresh->text(2), QStringLiteral("two"));
    QCOMPARE(fresh->text(3), QStringLiteral("three"));
}

void TestSharedProject::heldFile_tooLong_failsKeepsTheTextAndTheNextSaveLands()
{
    auto operations = std::make_unique<HeldFile>(1000);
    HeldFile &held = *operations;
    const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path, std::move(operations));
    store->setHeldRetryTiming({10ms, 20ms, 200ms});
    const QByteArray before = *fileBytes(m_path);
    QSignalSpy failed(store.get(), &ProjectStore::saveFailed);

    QFuture<bool> saved = store->writeText(2, QStringLiteral("two"));
    QVERIFY(finishes(saved));
    QVERIFY(!saved.result());
    QCOMPARE(failed.size(), 1);
    QVERIFY(held.refused > 1);
    QCOMPARE(fileBytes(m_path), before);
    QCOMPARE(store->text(2), QStringLiteral("two"));

    held.release();
    QVERIFY(finishes(store->writeText(3, QStringLiteral("three"))));
    const std::unique_ptr<ProjectStore> fresh = ProjectStore::open(m_path);
    QCOMPARE(fresh->text(2), QStringLiteral("two"));
    QCOMPARE(fresh->text(3), QStringLiteral("three"));
}

QTEST_GUILESS_MAIN(TestSharedProject)
#include "tst_sharedproject.moc"
