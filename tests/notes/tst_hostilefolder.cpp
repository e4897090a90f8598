// What a shared project's folder may hold that this program did not write there: links where the
// project, a conflict copy or the merged copies' folder should be, files far too large to read,
// and the temporaries of saves that were killed. Nothing is read or written through a link,
// nothing too large is read, and only this program's own stale temporaries are removed.
#include "support/SharedProjectFile.h"
#include "support/StreamCapture.h"
#include "support/TempDataHome.h"

#include "notes/ConflictCopies.h"
#include "notes/ProjectStore.h"
#include "platform/StoreFileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using notes::ProjectStore;
using platform::StoreTemporary;
using sharedproject::fileBytes;
using sharedproject::openWatched;
using sharedproject::replaceWith;
using sharedproject::savedElsewhere;

namespace {

// A name shaped like a conflict copy of Intake.voq. Tests put files or links under it beside the
// project, where the opened store takes them up as copies of it, or inside the merged copies'
// folder.
const QString kCopyName = QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7.voq");
// Sparse: the file system gives its size without writing a byte of it.
constexpr qint64 kTwoGigabytes = qint64(2) * 1024 * 1024 * 1024;

// Hidden is needed because the temporaries under test start with a dot, and System is needed so
// that links whose target is missing are still listed. Links appear as entries of their own, so a
// test can see that nothing else was left behind in the folder.
QStringList entriesOf(const QString &directory)
{
    QStringList names = QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// Opening WriteOnly truncates any file already at the path, so on the project itself this swaps
// its contents for a hole of the given size. The result is false if either the open or the resize
// fails.
bool makeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// The file must be open for setFileTime, hence ReadWrite. An age of 1h gives count() 3600, and the
// modification time becomes now minus 3600 seconds.
bool setAge(const QString &path, std::chrono::seconds age)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age.count()),
                            QFileDevice::FileModificationTime);
}

// The system's own steps, with the temporaries a share that refuses unnamed ones gives; each
// temporary's name is noted as it is written.
class NamedTemporaries final : public platform::StoreFileOperations {
public:
    // The list is shared because ProjectStore::open takes ownership of this object, yet the test
    // must still read the names afterwards. With failRename set, every commit fails after the
    // bytes are already in the temporary.
    explicit NamedTemporaries(std::shared_ptr<QStringList> seen, bool failRename = false)
        : m_seen(std::move(seen))
        , m_failRename(failRename)
    {}

    // Asks for the Named kind of temporary, one with a name in the folder, rather than an unnamed
    // one.
    QString openTemporary(StoreTemporary &file) override
    {
        return file.open(StoreTemporary::Naming::Named);
    }
    // The path is recorded before the base write runs, so a write that fails still leaves its
    // temporary's name in the list. One save is expected to add exactly one name.
    QString write(StoreTemporary &file, const QByteArray &bytes) override
    {
        m_seen->append(file.temporaryPath());
        return StoreFileOperations::write(file, bytes);
    }
    // When failing, this returns an error text without calling the base commit, so the temporary
    // is never renamed over the project. Whatever the store does next must leave the folder as it
    // was, as the test checks.
    QString commit(StoreTemporary &file) override
    {
        return m_failRename ? QStringLiteral("Input/output error")
                            : StoreFileOperations::commit(file);
    }

private:
    std::shared_ptr<QStringList> m_seen;
    bool m_failRename;
};

} // namespace

// Each test starts from a fresh shared folder holding Intake.voq with text 1 set to "one", plus an
// empty folder outside it that links may point to.
class TestHostileFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openedThroughALink_theTargetIsTheProjectFromThenOn();
    void projectSwappedForALink_isNeitherReadNorWritten();
    void linkNamedLikeACopy_isLeftAloneAndNamedOnce();
    void mergedFolderIsALink_theCopyStaysInPlace();
    void linkInTheMergedFolder_isNeverWrittenThrough_data();
    void linkInTheMergedFolder_isNeverWrittenThrough();
    void moveIntoMergedFolder_refusesWhatIsNotTheFileRead();
    void hugeProject_isRefusedUnread();
    void hugeCopy_isLeftAloneUnread();
    void projectGrownHuge_whileOpen_isNotWrittenOver();
    void namedTemporaries_whereUnnamedOnesAreRefused();
    void staleTemporaries_onlyOurOwnOldOnesGo();

private:
    std::unique_ptr<QTemporaryDir> m_dir;     // the shared folder
    std::unique_ptr<QTemporaryDir> m_outside; // somewhere links should never lead the program
    // Intake.voq inside m_dir, written anew by init before every test.
    QString m_path;
};

void TestHostileFolder::initTestCase()
{
    // Sends QStandardPaths to its test locations, so whatever the store keeps there stays apart
    // from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestHostileFolder::init()
{
    // New folders for each test, so that links, huge files and temporaries left by one test never
    // reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_outside->isValid());
    m_path = m_dir->filePath(QStringLiteral("Intake.voq"));
    // The list gives the texts from number 1 upward, which is why text(1) reads "one" and text(2)
    // starts out empty in the tests.
    ProjectStore::create(m_path, QStringLiteral("Intake"), {QStringLiteral("one")});
}

void TestHostileFolder::cleanup()
{
    // Destroying a QTemporaryDir removes it with everything in it, links included but not their
    // targets.
    m_dir.reset();
    m_outside.reset();
}

void TestHostileFolder::openedThroughALink_theTargetIsTheProjectFromThenOn()
{
    const QString target = m_outside->filePath(QStringLiteral("Rounds.voq"));
    ProjectStore::create(target, QStringLiteral("Rounds"), {QStringLiteral("kept")});
    const QString link = m_dir->filePath(QStringLiteral("Rounds.voq"));
    QVERIFY(QFile::link(target, link));

    const std::unique_ptr<ProjectStore> store = ProjectStore::open(link);
    // Canonical on both sides, since the temporary folders may themselves lie behind a link; the
    // store must have resolved the link to the target's real path.
    QCOMPARE(store->filePath(), QFileInfo(target).canonicalFilePath());
    QVERIFY(finishes(store->writeText(2, QStringLiteral("two"))));
    QCOMPARE(ProjectStore::open(target)->text(2), QStringLiteral("two"));
    // The save went into the target and did not put a regular file in the link's place.
    QVERIFY(QFileInfo(link).isSymLink());
}

// The project's file replaced, while open, by a link to another project elsewhere.
void TestHostileFolder::projectSwappedForALink_isNeitherReadNorWritten()
{
    const QString victim = m_outside->filePath(QStringLiteral("Other.voq"));
    ProjectStore::create(victim, QStringLiteral("Other"), {QStringLiteral("theirs")});
    const QByteArray victimBytes = fileBytes(victim);
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QSignalSpy failed(store.get(), &ProjectStore::saveFailed);

    // Removed first because QFile::link will not replace an existing file.
    QVERIFY(QFile::remove(m_path));
    QVERIFY(QFile::link(victim, m_path));
    // The store looks at the folder after the swap and before the save is asked for.
    store->checkForChanges();
    // Capture begins just before the save, so the count below takes in only what the failed save
    // prints.
    StreamCapture capture(stderr);
    QFuture<bool> saved = store->writeText(2, QStringLiteral("two"));
    QVERIFY(finishes(saved));
    QVERIFY(!saved.result());
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.at(0).at(0).toString().contains(u"link"),
             qPrintable(failed.at(0).at(0).toString()));
    // One failure, one line on stderr.
    QCOMPARE(capture.take().count('\n'), 1);
    // The window keeps its texts and takes none of the other project's.
    QCOMPARE(store->text(1), QStringLiteral("one"));
    // The edit stays in memory even though it could not be saved, and no text was taken from the
    // file behind the link.
    QCOMPARE(store->text(2), QStringLiteral("two"));
    QCOMPARE(fileBytes(victim), victimBytes);
    QVERIFY(QFileInfo(m_path).isSymLink());
}

void TestHostileFolder::linkNamedLikeACopy_isLeftAloneAndNamedOnce()
{
    const QString victim = m_outside->filePath(QStringLiteral("secret.voq"));
    // The target is a real, well-formed copy of this project with its own text 2, so only its
    // being reached through a link keeps it from being merged.
    QVERIFY(replaceWith(victim, savedElsewhere(fileBytes(m_path), 2, QStringLiteral("mallory"),
                                               QStringLiteral("from outside"))));
    const QByteArray victimBytes = fileBytes(victim);
    const QString link = m_dir->filePath(kCopyName);
    QVERIFY(QFile::link(victim, link));

    // Capture begins before open, because the link is reported while the store first looks at the
    // folder.
    StreamCapture capture(stderr);
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QSignalSpy leftAlone(store.get(), &ProjectStore::fileLeftAlone);
    // QTRY_COMPARE keeps the event loop running until the count matches or its timeout passes,
    // since the report need not arrive before open returns.
    QTRY_COMPARE(leftAlone.count(), 1);
    QCOMPARE(leftAlone.at(0).at(0).toString(), link);
    QVERIFY(leftAlone.at(0).at(1).toString().contains(u"link"));
    // Looked at again and again, it is named once.
    store->checkForChanges();
    QVERIFY(finishes(store->writeText(6, QStringLiteral("six"))));
    store->checkForChanges();
    QVERIFY(finishes(store->writeText(6, QStringLiteral("six, again"))));
    QCOMPARE(leftAlone.count(), 1);
    const QByteArray printed = capture.take();
    QCOMPARE(printed.count('\n'), 1);
    QVERIFY2(printed.contains(QFile::encodeName(link)), printed.constData());

    // The target's text 2 never reached this project.
    QCOMPARE(store->text(2), QString());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytes(victim), victimBytes);
    // Nothing was moved, so the merged copies' folder was never even created.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(notes::kMergedCopiesFolder.toString())));
}

void TestHostileFolder::mergedFolderIsALink_theCopyStaysInPlace()
{
    // The merged copies' folder already exists, as a link to the outside folder.
    QVERIFY(QFile::link(m_outside->path(), m_dir->filePath(notes::kMergedCopiesFolder.toString())));
    const QString copy = m_dir->filePath(kCopyName);
    QVERIFY(replaceWith(
        copy, savedElsewhere(fileBytes(m_path), 2, QStringLiteral("bob"), QStringLiteral("two"))));

    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QSignalSpy leftAlone(store.get(), &ProjectStore::fileLeftAlone);
    // The copy is still merged into the project, even though it cannot then be moved away.
    QTRY_COMPARE(store->text(2), QStringLiteral("two"));
    QTRY_COMPARE(leftAlone.count(), 1);
    // The reason names the merged folder, since moving is the step that was refused.
    QVERIFY2(leftAlone.at(0).at(1).toString().contains(notes::kMergedCopiesFolder),
             qPrintable(leftAlone.at(0).at(1).toString()));
    QVERIFY(QFile::exists(copy));
    // Nothing was put into the folder behind the link.
    QCOMPARE(entriesOf(m_outside->path()), QStringList());
    QCOMPARE(sharedproject::textsOnDisk(m_path, 2), QStringList{QStringLiteral("two")});
}

void TestHostileFolder::linkInTheMergedFolder_isNeverWrittenThrough_data()
{
    // A link to an existing file, and a dangling link whose target does not exist yet and would be
    // created by writing through it.
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("to a file") << true;
    QTest::newRow("to nothing yet") << false;
}

// A link inside `.voq-merged` named like the copy about to be moved there.
void TestHostileFolder::linkInTheMergedFolder_isNeverWrittenThrough()
{
    QFETCH(bool, targetExists);
    const QString target = m_outside->filePath(QStringLiteral("victim.txt"));
    if (targetExists)
        QVERIFY(replaceWith(target, "the victim's own"));
    const QDir merged(m_dir->filePath(notes::kMergedCopiesFolder.toString()));
    QVERIFY(QDir().mkpath(merged.path()));
    // The link sits at the exact name the copy would be moved to.
    QVERIFY(QFile::link(target, merged.filePath(kCopyName)));
    const QString copy = m_dir->filePath(kCopyName);
    const QByteArray copyBytes =
        savedElsewhere(fileBytes(m_path), 2, QStringLiteral("bob"), QStringLiteral("two"));
    QVERIFY(replaceWith(copy, copyBytes));

    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QTRY_COMPARE(store->text(2), QStringLiteral("two"));
    QTRY_VERIFY(!QFile::exists(copy));
    // The copy goes under its name with " (2)" before .voq: the link's name counts as taken, and
    // the link is neither replaced nor followed.
    const QString movedTo =
        merged.filePath(QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7 (2).voq"));
    QCOMPARE(fileBytes(movedTo), copyBytes);
    QVERIFY(QFileInfo(merged.filePath(kCopyName)).isSymLink());
    // The target is unchanged, or still absent in the dangling row.
    if (targetExists)
        QCOMPARE(fileBytes(target), QByteArray("the victim's own"));
    else
        QVERIFY(!QFileInfo::exists(target));
}

void TestHostileFolder::moveIntoMergedFolder_refusesWhatIsNotTheFileRead()
{
    const QString copy = m_dir->filePath(kCopyName);
    QVERIFY(replaceWith(copy, "first"));
    // The identity taken at this read is what the move later checks against.
    const platform::StoreFileRead read = platform::readStoreFile(copy);
    QVERIFY(read.identity.isKnown());
    // Another file took the copy's name after it was read (made while the first one is still
    // there, so that it cannot get the first one's number).
    QVERIFY(replaceWith(copy, "second"));
    QString error;
    // An empty result means nothing was moved, and the error says why.
    QVERIFY(notes::moveIntoMergedFolder(copy, &error, read.identity).isEmpty());
    QVERIFY(!error.isEmpty());
    // The second file, which the store never read, keeps its name and its bytes.
    QCOMPARE(fileBytes(copy), QByteArray("second"));

    // A link at the copy's name is not moved either.
    QVERIFY(QFile::remove(copy));
    // The link points at the project itself, so following it would move the project.
    QVERIFY(QFile::link(m_path, copy));
    // Even without an identity to compare, a link is refused.
    QVERIFY(notes::moveIntoMergedFolder(copy, &error).isEmpty());
    QVERIFY2(error.contains(u"link"), qPrintable(error));
    QVERIFY(QFileInfo(copy).isSymLink());
}

void TestHostileFolder::hugeProject_isRefusedUnread()
{
    const QString huge = m_dir->filePath(QStringLiteral("Huge.voq"));
    // 2 × 1024 × 1024 × 1024 bytes, which is 2048 MB at 1024 × 1024 bytes a megabyte; the reason
    // must quote it in that form.
    QVERIFY(makeSparse(huge, kTwoGigabytes));
    try {
        ProjectStore::open(huge);
        // Reached only when open returns instead of throwing.
        QFAIL("a 2 GB project opened");
    } catch (const notes::ProjectFileError &error) {
        QVERIFY2(error.reason().contains(u"2048 MB"), qPrintable(error.reason()));
    }
    // Refused without being written to or cut.
    QCOMPARE(QFileInfo(huge).size(), kTwoGigabytes);
}

void TestHostileFolder::hugeCopy_isLeftAloneUnread()
{
    const QString copy = m_dir->filePath(kCopyName);
    QVERIFY(makeSparse(copy, kTwoGigabytes));
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QSignalSpy leftAlone(store.get(), &ProjectStore::fileLeftAlone);
    // Reported once, with its size in the reason, and neither read nor moved.
    QTRY_COMPARE(leftAlone.count(), 1);
    QCOMPARE(leftAlone.at(0).at(0).toString(), copy);
    QVERIFY2(leftAlone.at(0).at(1).toString().contains(u"2048 MB"),
             qPrintable(leftAlone.at(0).at(1).toString()));
    // A later save sets off another look at the folder, yet the huge copy is not reported again.
    QVERIFY(finishes(store->writeText(2, QStringLiteral("two"))));
    QCOMPARE(QFileInfo(copy).size(), kTwoGigabytes);
    QCOMPARE(leftAlone.count(), 1);
}

void TestHostileFolder::projectGrownHuge_whileOpen_isNotWrittenOver()
{
    const std::unique_ptr<ProjectStore> store = openWatched(m_path);
    QSignalSpy failed(store.get(), &ProjectStore::saveFailed);
    // The project under the open store is truncated and grown to 2 GB, as if something else had
    // written it.
    QVERIFY(makeSparse(m_path, kTwoGigabytes));
    QFuture<bool> saved = store->writeText(2, QStringLiteral("two"));
    QVERIFY(finishes(saved));
    QVERIFY(!saved.result());
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(u"2048 MB"));
    // The save was refused before the huge file was replaced.
    QCOMPARE(QFileInfo(m_path).size(), kTwoGigabytes);
    QCOMPARE(store->text(2), QStringLiteral("two"));
}

void TestHostileFolder::namedTemporaries_whereUnnamedOnesAreRefused()
{
    auto seen = std::make_shared<QStringList>();
    const std::unique_ptr<ProjectStore> store =
        ProjectStore::open(m_path, std::make_unique<NamedTemporaries>(seen));
    QFuture<bool> saved = store->writeText(2, QStringLiteral("two"));
    QVERIFY(finishes(saved) && saved.result());
    // One save, one temporary.
    QCOMPARE(seen->size(), 1);
    const QFileInfo temporary(seen->first());
    // The temporary sits in the project's own folder, so the commit can be a rename within one
    // file system.
    QCOMPARE(temporary.absolutePath(), QFileInfo(m_path).absolutePath());
    QVERIFY2(platform::isTemporaryName(temporary.fileName(), u"Intake.voq"),
             qPrintable(temporary.fileName()));
    // After the rename the project is all that is left in the folder.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("Intake.voq")});
    QCOMPARE(ProjectStore::open(m_path)->text(2), QStringLiteral("two"));

    // A save that fails takes its temporary with it.
    const QByteArray before = fileBytes(m_path);
    // Reuses the same list; only the failing commit matters here.
    const std::unique_ptr<ProjectStore> failing =
        ProjectStore::open(m_path, std::make_unique<NamedTemporaries>(seen, true));
    // Catches the failure's message so it does not reach the test's output.
    StreamCapture capture(stderr);
    QFuture<bool> refused = failing->writeText(3, QStringLiteral("three"));
    QVERIFY(finishes(refused) && !refused.result());
    // The failed save removed its temporary and left the project's bytes as they were.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("Intake.voq")});
    QCOMPARE(fileBytes(m_path), before);
}

void TestHostileFolder::staleTemporaries_onlyOurOwnOldOnesGo()
{
    const QDir folder(m_dir->path());
    // The only name that is both of the right shape and old, so the only one that may be removed.
    const QString stale = QStringLiteral(".~Intake.voq.AbCd1234.tmp");
    const QStringList kept{
        QStringLiteral(".~Intake.voq.Fresh123.tmp"), // a save under way, perhaps a colleague's
        QStringLiteral("Intake.voq.AbCdEf"),         // another program's, old as it is
        QStringLiteral(".~Rounds.voq.AbCd1234.tmp"), // another project's
        QStringLiteral(".~Intake.voq.AbCd12345.tmp"), QStringLiteral(".~Intake.voq.AbCd-234.tmp"),
    };
    // Every name but the first is aged, leaving Fresh123 the one right-shaped name that is new;
    // the others are old but differ in shape (no leading ".~" and ".tmp", another project, nine
    // characters, or a '-').
    const QStringList old = kept.mid(1) + QStringList{stale};
    for (const QString &name : kept + QStringList{stale})
        QVERIFY(replaceWith(folder.filePath(name), "partial"));
    for (const QString &name : old)
        QVERIFY(setAge(folder.filePath(name), 1h));
    // Of the right name and old, but not a regular file: not ours either.
    const QString link = QStringLiteral(".~Intake.voq.Linked12.tmp");
    // A link and a folder, both with right-shaped names, where the link points at an old file.
    QVERIFY(QFile::link(folder.filePath(kept.at(1)), folder.filePath(link)));
    const QString directory = QStringLiteral(".~Intake.voq.Folder12.tmp");
    QVERIFY(folder.mkdir(directory));

    // Opening the project is what clears the folder of its stale temporaries.
    const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
    QStringList expected = kept + QStringList{QStringLiteral("Intake.voq"), link, directory};
    // Both lists are sorted the same way, so the comparison does not depend on the order entryList
    // uses.
    expected.sort();
    QStringList found = entriesOf(folder.path());
    found.sort();
    QCOMPARE(found, expected);

    // One left while the project is open goes at a later look at the folder.
    QVERIFY(replaceWith(folder.filePath(stale), "partial"));
    QVERIFY(setAge(folder.filePath(stale), 1h));
    store->checkForChanges();
    // QTRY_VERIFY waits, since removal at a later look need not finish before checkForChanges
    // returns.
    QTRY_VERIFY(!QFileInfo::exists(folder.filePath(stale)));
    // The fresh temporary, which may belong to a save still going on, survives the later look too.
    QVERIFY(QFileInfo::exists(folder.filePath(kept.first())));
}

// Runs the tests under QCoreApplication, with no GUI; the moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestHostileFolder)
#include "tst_hostilefolder.moc"
