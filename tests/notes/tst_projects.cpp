// The open project as the pages see it, through DataManager, and what the app remembers of
// projects between runs: the recent list and the project to reopen.
#include "support/Idle.h"
#include "support/TempDataHome.h"

#include "notes/DataManager.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using notes::DataManager;
using notes::Projects;
using notes::RecentProject;

namespace {

// Gives the text DataManager holds for a step. When finishes reports that the future did not
// finish, it gives the marker "<no answer>" instead of reading a result, so a QCOMPARE fails and
// shows the marker.
QString savedNotes(int step)
{
    QFuture<QString> loaded = DataManager::getSavedNotes(step);
    if (!finishes(loaded))
        return QStringLiteral("<no answer>");
    return loaded.result();
}

// Works like savedNotes but for the whole list. If the future does not finish, the answer is a
// one-entry list holding the marker, so any compare against six steps fails.
QStringList allNotes()
{
    QFuture<QStringList> loaded = DataManager::getSavedNotesList();
    if (!finishes(loaded))
        return {QStringLiteral("<no answer>")};
    return loaded.result();
}

// True when finishes accepts the save's future. It says nothing about what was stored; the tests
// read that back through savedNotes or allNotes.
bool save(int step, const QString &text)
{
    return finishes(DataManager::saveNotes(step, text));
}

// A share that takes no writes.
class ReadOnly final : public platform::StoreFileOperations {
public:
    // Gives the same reason for any path. readOnlyProject_failedSaveIsSignalled expects this exact
    // text from saveFailed, and rename_refused_changesNothing expects the word "read-only" in the
    // refusal.
    QString replaceableReason(const QString &) override
    {
        return QStringLiteral("its folder is read-only");
    }
};

// A file that cannot be opened reads as the marker "<no file>". Comparing bytes before and after a
// call therefore also catches a file that was removed in between.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

} // namespace

// Each test builds on the Projects singleton. init and cleanup keep one test's open project,
// factory and files from reaching the next.
class TestProjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void notes_goToTheOpenProjectAndMyNotesStayAsTheyWere();
    void savedSteps_nameTheProjectsAuthorsAndNobodyForMyNotes();
    void saveMyNotesAs_copiesThemAndOpensTheCopy();
    void openProject_answersLoadsAndSavesAtOnce();
    void badFile_namesTheReasonAndTheOpenProjectStays();
    void sameFileTwice_staysOpenOnce();
    void create_overTheOpenProject_isRefused();
    void recent_mostRecentFirstBoundedAndForgettable();
    void safeFileName_isAFileNameOnEverySystem_data();
    void safeFileName_isAFileNameOnEverySystem();
    void reopenLast_opensWhatWasOpen();
    void reopenLast_goneProject_leavesMyNotesWithTheReason();
    void reopenLast_hugeProject_isRefusedUnreadWithTheReason();
    void readOnlyProject_failedSaveIsSignalled();
    void rename_theNameInTheFile_thenTheFileTooWithTheListFollowing();
    void rename_refused_changesNothing_data();
    void rename_refused_changesNothing();

private:
    // Every project file a test makes lives in the per-test temporary home, so it goes away with
    // m_home.
    QString path(const QString &name) const { return QDir(m_home->path()).filePath(name); }
    // Made in init and reset last in cleanup, after Projects has been reset.
    std::unique_ptr<TempDataHome> m_home;
    // The notes layer, owned here as the window owns the app's.
    Projects m_notes;
};

void TestProjects::init()
{
    m_home = std::make_unique<TempDataHome>();
    QVERIFY(m_home->isValid());
}

void TestProjects::cleanup()
{
    // Clears the singleton's open project and puts the default file operations back. Without this,
    // the first check of a later test would not find "My notes" open.
    Projects::instance()->resetForTesting();
    Projects::instance()->setFileOperationsFactoryForTesting({});
    m_home.reset();
}

void TestProjects::notes_goToTheOpenProjectAndMyNotesStayAsTheyWere()
{
    Projects *projects = Projects::instance();
    // With no project open, the pages see My notes.
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    QVERIFY(save(4, QStringLiteral("my ideas")));

    QSignalSpy changed(projects, &Projects::openProjectChanged);
    // create and open answer with an empty string on success; any other text is the reason for a
    // refusal.
    QCOMPARE(projects->create(path(QStringLiteral("Clinic.voq")), QStringLiteral("Clinic intake")),
             QString());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(projects->displayName(), QStringLiteral("Clinic intake"));
    // A new project has six steps, all empty.
    QCOMPARE(allNotes(), QStringList(6, QString()));
    QVERIFY(save(4, QStringLiteral("clinic ideas")));
    QVERIFY(save(2, QStringLiteral("clinic problem")));
    QCOMPARE(savedNotes(4), QStringLiteral("clinic ideas"));

    projects->showMyNotes();
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    QCOMPARE(savedNotes(4), QStringLiteral("my ideas"));
    QCOMPARE(savedNotes(2), QString());
    // Lets the queued writes finish first. Only then does the absence of "clinic" in My notes'
    // store file show that the project's saves never went there.
    QVERIFY(support::runUntilIdle());
    QVERIFY(!m_home->storeFileBytes().value_or("<no file>").contains("clinic"));

    QCOMPARE(projects->open(path(QStringLiteral("Clinic.voq"))), QString());
    // Steps are numbered from 1, so the saves to steps 2 and 4 appear at list indexes 1 and 3.
    QCOMPARE(
        allNotes(),
        (QStringList{
            {}, QStringLiteral("clinic problem"), {}, QStringLiteral("clinic ideas"), {}, {}}));
}

// The report's view of the steps: a project's as its file holds them, My notes' without authors.
void TestProjects::savedSteps_nameTheProjectsAuthorsAndNobodyForMyNotes()
{
    // Gives an empty list when the future does not finish, so the size check of 6 fails instead of
    // reading a missing result.
    auto savedSteps = [] {
        QFuture<QList<notes::StepState>> loaded = DataManager::getSavedSteps();
        return finishes(loaded) ? loaded.result() : QList<notes::StepState>();
    };
    QVERIFY(save(2, QStringLiteral("mine")));
    QList<notes::StepState> steps = savedSteps();
    QCOMPARE(steps.size(), 6);
    // Index 1 is step 2. My notes keeps the text with no author and an invalid time. Step 1 was
    // never saved, so its current is null.
    QCOMPARE(steps.at(1).current->text, QStringLiteral("mine"));
    QVERIFY(steps.at(1).current->changedBy.isEmpty() && !steps.at(1).current->changedAt.isValid());
    QVERIFY(!steps.at(0).current);

    QCOMPARE(Projects::instance()->create(path(QStringLiteral("Team.voq")), QStringLiteral("Team")),
             QString());
    // Asked before the save, answered after it: each operation in the order it was called.
    QFuture<QList<notes::StepState>> before = DataManager::getSavedSteps();
    // The save is called after before was asked. before still shows step 3 (index 2) empty even
    // though it is read after the save.
    QVERIFY(save(3, QStringLiteral("ours")));
    QVERIFY(finishes(before));
    QVERIFY(!before.result().at(2).current);
    steps = savedSteps();
    QCOMPARE(steps.size(), 6);
    QCOMPARE(steps.at(2).current->text, QStringLiteral("ours"));
    // In a project, each saved step carries ProjectStore::userName() and a valid time.
    QCOMPARE(steps.at(2).current->changedBy, notes::ProjectStore::userName());
    QVERIFY(steps.at(2).current->changedAt.isValid());
    // Step 2 of My notes does not carry over into the new project.
    QVERIFY(!steps.at(1).current);
}

void TestProjects::saveMyNotesAs_copiesThemAndOpensTheCopy()
{
    QVERIFY(save(1, QStringLiteral("one")));
    QVERIFY(save(6, QStringLiteral("six")));
    QVERIFY(support::runUntilIdle());
    const QByteArray myNotes = m_home->storeFileBytes().value_or("<no file>");
    QVERIFY(myNotes.contains("six"));
    // This is a future, unlike create. Its empty result means success, and the copy is then the
    // open project.
    QFuture<QString> saved = Projects::instance()->saveMyNotesAs(path(QStringLiteral("Copy.voq")),
                                                                 QStringLiteral("Copy"));
    QVERIFY(finishes(saved));
    QCOMPARE(saved.result(), QString());
    QCOMPARE(Projects::instance()->displayName(), QStringLiteral("Copy"));
    QCOMPARE(savedNotes(1), QStringLiteral("one"));
    QCOMPARE(savedNotes(6), QStringLiteral("six"));
    QVERIFY(save(1, QStringLiteral("changed in the copy")));
    Projects::instance()->showMyNotes();
    QCOMPARE(savedNotes(1), QStringLiteral("one"));
    QVERIFY(support::runUntilIdle());
    QCOMPARE(m_home->storeFileBytes().value_or("<no file>"), myNotes);
}

// A project is in memory from its opening on: its loads and saves need no later turn, and the
// dialog's save against its base lands in the same call.
void TestProjects::openProject_answersLoadsAndSavesAtOnce()
{
    QCOMPARE(Projects::instance()->create(path(QStringLiteral("Now.voq")), QStringLiteral("Now")),
             QString());
    // With a project open, the future is already finished when saveNotes returns. No event-loop
    // turn is needed.
    QFuture<void> saved = DataManager::saveNotes(3, QStringLiteral("three"));
    QVERIFY(saved.isFinished() && !saved.isCanceled());
    QFuture<QString> loaded = DataManager::getSavedNotes(3);
    QVERIFY(loaded.isFinished());
    QCOMPARE(loaded.result(), QStringLiteral("three"));
    QFuture<QStringList> list = DataManager::getSavedNotesList();
    QVERIFY(list.isFinished());
    // value(2) is step 3. value gives an empty string past the end, so a short list fails the
    // compare instead of crashing.
    QCOMPARE(list.result().value(2), QStringLiteral("three"));
    // A save made against the base read from the store finishes within the call, and the store's
    // text changes at once.
    const notes::StepState base = Projects::instance()->openProject()->readStep(3);
    QVERIFY(DataManager::saveNotes(3, QStringLiteral("again"), base).isFinished());
    QCOMPARE(Projects::instance()->openProject()->text(3), QStringLiteral("again"));
}

void TestProjects::badFile_namesTheReasonAndTheOpenProjectStays()
{
    Projects *projects = Projects::instance();
    QCOMPARE(projects->create(path(QStringLiteral("Good.voq")), QStringLiteral("Good")), QString());
    QVERIFY(save(3, QStringLiteral("kept")));
    const QString bad = path(QStringLiteral("Bad.voq"));
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A project file that claims version 7. open refuses it with a reason that mentions a
        // newer version.
        file.write(R"({"format":"voq-project","version":7,"name":"Later"})");
    }
    QSignalSpy changed(projects, &Projects::openProjectChanged);
    QVERIFY(projects->open(bad).contains(QStringLiteral("newer version")));
    QVERIFY(projects->open(path(QStringLiteral("Missing.voq")))
                .contains(QStringLiteral("does not exist")));
    // Neither failed open emits openProjectChanged. Good stays open with its notes, and only Good
    // is on the recent list.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(projects->displayName(), QStringLiteral("Good"));
    QCOMPARE(savedNotes(3), QStringLiteral("kept"));
    QCOMPARE(projects->recent().size(), 1);
}

void TestProjects::sameFileTwice_staysOpenOnce()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("P.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("P")), QString());
    QVERIFY(save(1, QStringLiteral("typed")));
    notes::ProjectStore *store = projects->openProject();
    QSignalSpy changed(projects, &Projects::openProjectChanged);
    // Reached again by another spelling of its path, it is the same project, as it was.
    QCOMPARE(projects->open(QDir(m_home->path()).filePath(QStringLiteral("./P.voq"))), QString());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(projects->openProject(), store);
    QCOMPARE(savedNotes(1), QStringLiteral("typed"));
}

void TestProjects::create_overTheOpenProject_isRefused()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("P.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("P")), QString());
    QVERIFY(save(1, QStringLiteral("typed")));
    // All three ways of writing over the open project's file are refused: create with a reason,
    // tryCreate with kind OpenNow, and saveMyNotesAs with a non-empty result. P stays open
    // unchanged.
    QVERIFY(!projects->create(file, QStringLiteral("Q")).isEmpty());
    const std::optional<notes::ProjectFileError> error =
        projects->tryCreate(file, QStringLiteral("Q"));
    QVERIFY(error);
    QCOMPARE(error->kind(), notes::ProjectFileError::Kind::OpenNow);
    QFuture<QString> copied = projects->saveMyNotesAs(file, QStringLiteral("Q"));
    QVERIFY(finishes(copied));
    QVERIFY(!copied.result().isEmpty());
    QCOMPARE(projects->displayName(), QStringLiteral("P"));
    QCOMPARE(savedNotes(1), QStringLiteral("typed"));
}

void TestProjects::safeFileName_isAFileNameOnEverySystem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    // Expected mappings: each of the nine characters <>:"/\|?* and control characters become "_".
    // Trailing dots and spaces are cut, so "Later. . " gives "Later". A name left empty becomes
    // "Project". A device name gets "_" after its stem whatever its case and before any dot
    // ("aux.notes" gives "aux_.notes"). "Console" and "LPT0" are not device names.
    QTest::newRow("as it is") << QStringLiteral("Clinic intake") << QStringLiteral("Clinic intake");
    QTest::newRow("Windows' characters")
        << QStringLiteral("a<b>c:d\"e/f\\g|h?i*j") << QStringLiteral("a_b_c_d_e_f_g_h_i_j");
    QTest::newRow("a control character") << QStringLiteral("a\tb") << QStringLiteral("a_b");
    QTest::newRow("trailing dots and spaces")
        << QStringLiteral("Later. . ") << QStringLiteral("Later");
    QTest::newRow("nothing left") << QStringLiteral(" ... ") << QStringLiteral("Project");
    QTest::newRow("a device") << QStringLiteral("NUL") << QStringLiteral("NUL_");
    QTest::newRow("a device, any case") << QStringLiteral("com1") << QStringLiteral("com1_");
    QTest::newRow("a device before a dot")
        << QStringLiteral("aux.notes") << QStringLiteral("aux_.notes");
    QTest::newRow("a longer name") << QStringLiteral("Console") << QStringLiteral("Console");
    QTest::newRow("not a device number") << QStringLiteral("LPT0") << QStringLiteral("LPT0");
}

void TestProjects::safeFileName_isAFileNameOnEverySystem()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(Projects::safeFileName(name), file);
}

void TestProjects::recent_mostRecentFirstBoundedAndForgettable()
{
    Projects *projects = Projects::instance();
    // Makes kRecentLimit + 2 projects, P1 upward. The later checks fix kRecentLimit at 8: P1 to
    // P10 are created, P5 is moved to the front, and the list of 8 reads P5, P10, P9, P8, P7, P6,
    // P4, P3. P1 and P2 have dropped off.
    for (int i = 1; i <= Projects::kRecentLimit + 2; ++i) {
        const QString name = QStringLiteral("P%1").arg(i);
        QCOMPARE(projects->create(path(name + u".voq"), name), QString());
    }
    // Opening one again moves it to the front instead of adding it twice.
    QCOMPARE(projects->open(path(QStringLiteral("P5.voq"))), QString());
    QList<RecentProject> recent = projects->recent();
    QCOMPARE(recent.size(), Projects::kRecentLimit);
    QCOMPARE(recent.first(), (RecentProject{path(QStringLiteral("P5.voq")), QStringLiteral("P5")}));
    QCOMPARE(recent.at(1).name, QStringLiteral("P10"));
    QCOMPARE(recent.last().name, QStringLiteral("P3"));
    // One that has gone stays on the list until the user removes it.
    QVERIFY(QFile::remove(path(QStringLiteral("P9.voq"))));
    QCOMPARE(projects->recent().size(), Projects::kRecentLimit);
    projects->forget(path(QStringLiteral("P9.voq")));
    recent = projects->recent();
    QCOMPARE(recent.size(), Projects::kRecentLimit - 1);
    QVERIFY(std::none_of(recent.cbegin(), recent.cend(),
                         [](const RecentProject &r) { return r.name == u"P9"; }));
}

void TestProjects::reopenLast_opensWhatWasOpen()
{
    Projects *projects = Projects::instance();
    // With nothing remembered, reopenLast gives no failure and My notes stays.
    QVERIFY(!projects->reopenLast());
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    QCOMPARE(projects->create(path(QStringLiteral("P.voq")), QStringLiteral("P")), QString());
    QVERIFY(save(2, QStringLiteral("two")));
    // These tests use resetForTesting followed by reopenLast as the next start. The project open
    // before the reset is opened again with its saved step.
    projects->resetForTesting();
    QVERIFY(!projects->reopenLast());
    QCOMPARE(projects->displayName(), QStringLiteral("P"));
    QCOMPARE(savedNotes(2), QStringLiteral("two"));
    // Back on My notes when the run ends, My notes at the next start.
    projects->showMyNotes();
    projects->resetForTesting();
    QVERIFY(!projects->reopenLast());
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
}

void TestProjects::reopenLast_goneProject_leavesMyNotesWithTheReason()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("Moved.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("Moved")), QString());
    projects->resetForTesting();
    QVERIFY(QFile::remove(file));
    // The failure names the remembered path and why it could not be opened. Nothing is open
    // afterwards, and My notes shows, with step 1 empty.
    const std::optional<Projects::Failure> failure = projects->reopenLast();
    QVERIFY(failure);
    QCOMPARE(failure->path, file);
    QVERIFY2(failure->reason.contains(QStringLiteral("does not exist")),
             qPrintable(failure->reason));
    QVERIFY(!projects->openProject());
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    QCOMPARE(savedNotes(1), QString());
}

// A file larger than memory would end the program at every start, were it read whole.
void TestProjects::reopenLast_hugeProject_isRefusedUnreadWithTheReason()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("Huge.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("Huge")), QString());
    projects->resetForTesting();
    // 64 << 30 bytes is 68,719,476,736. At 2^20 bytes per MB that is the 65536 MB the reason must
    // mention.
    const qint64 huge = qint64(64) << 30; // sparse: not a byte of it is written
    {
        QFile grown(file);
        QVERIFY(grown.open(QIODevice::ReadWrite) && grown.resize(huge));
    }
    const std::optional<Projects::Failure> failure = projects->reopenLast();
    QVERIFY(failure);
    QCOMPARE(failure->path, file);
    QVERIFY2(failure->reason.contains(QStringLiteral("65536 MB")), qPrintable(failure->reason));
    QVERIFY(!projects->openProject());
    // The file keeps its size, so the refusal neither read it whole nor removed or truncated it.
    QCOMPARE(QFileInfo(file).size(), huge);
}

void TestProjects::readOnlyProject_failedSaveIsSignalled()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("Shared.voq"));
    // Writes a project whose step 1 holds "theirs" before anything opens it.
    notes::ProjectStore::create(file, QStringLiteral("Shared"), {QStringLiteral("theirs")});
    // From here on, project files are handled through ReadOnly, so the opened project reports
    // isReadOnly.
    projects->setFileOperationsFactoryForTesting([] { return std::make_unique<ReadOnly>(); });
    QCOMPARE(projects->open(file), QString());
    QVERIFY(projects->openProject()->isReadOnly());
    QCOMPARE(savedNotes(1), QStringLiteral("theirs"));
    QSignalSpy failed(projects, &Projects::saveFailed);
    // The save's future still finishes. The failure comes later through saveFailed with ReadOnly's
    // reason, and the file keeps "theirs".
    QVERIFY(save(1, QStringLiteral("mine")));
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().first().toString(), QStringLiteral("its folder is read-only"));
    QCOMPARE(notes::ProjectStore::open(file)->text(1), QStringLiteral("theirs"));
}

void TestProjects::rename_theNameInTheFile_thenTheFileTooWithTheListFollowing()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("Clinic.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("Clinic intake")), QString());
    QVERIFY(save(1, QStringLiteral("one")));
    QSignalSpy renamed(projects, &Projects::openProjectRenamed);
    QSignalSpy reopened(projects, &Projects::openProjectChanged);

    // With false only the name changes. "  Intake desk " is trimmed to "Intake desk".
    // openProjectRenamed fires, openProjectChanged does not, and the recent entry takes the new
    // name at the same path.
    QCOMPARE(projects->rename(QStringLiteral("  Intake desk "), false), QString());
    QCOMPARE(projects->displayName(), QStringLiteral("Intake desk"));
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(reopened.size(), 0);
    QCOMPARE(projects->recent().first(), (RecentProject{file, QStringLiteral("Intake desk")}));
    QVERIFY(support::runUntilIdle());
    QCOMPARE(notes::ProjectStore::open(file)->name(), QStringLiteral("Intake desk"));

    // renamedFilePath runs the name through safeFileName: "Intake/desk?" gives "Intake_desk_",
    // plus ".voq", in the same folder.
    const QString moved = path(QStringLiteral("Intake_desk_.voq"));
    QCOMPARE(projects->renamedFilePath(QStringLiteral("Intake/desk?")), moved);
    QCOMPARE(projects->rename(QStringLiteral("Intake/desk?"), true), QString());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(projects->openProject()->filePath(), moved);
    QCOMPARE(notes::ProjectStore::open(moved)->name(), QStringLiteral("Intake/desk?"));
    // The old path leaves the recent list rather than staying beside the moved one.
    QCOMPARE(projects->recent(), (QList<RecentProject>{{moved, QStringLiteral("Intake/desk?")}}));
    QCOMPARE(savedNotes(1), QStringLiteral("one"));
    QVERIFY(save(2, QStringLiteral("two")));
    QVERIFY(support::runUntilIdle());
    // A later save goes to the moved file and does not bring back the old one.
    QVERIFY(!QFile::exists(file));
    // The next start reopens it where it is now.
    projects->resetForTesting();
    QVERIFY(!projects->reopenLast());
    QCOMPARE(projects->openProject()->filePath(), moved);
    QCOMPARE(savedNotes(2), QStringLiteral("two"));
    // Renamed again to the same file name, the file stays where it is.
    QCOMPARE(projects->rename(QStringLiteral("Intake/desk?"), true), QString());
    QCOMPARE(projects->openProject()->filePath(), moved);
}

void TestProjects::rename_refused_changesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("renameFile");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    // Each row's reason only needs to be contained in the refusal. The "Taken" row relies on
    // Taken.voq being written below before the rename.
    QTest::newRow("blank") << "  " << false << false << "needs a name";
    QTest::newRow("file name taken")
        << "Taken" << true << false << QString::fromUtf8("\u201CTaken.voq\u201D is in its folder");
    QTest::newRow("read-only") << "New" << false << true << "read-only";
}

void TestProjects::rename_refused_changesNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, renameFile);
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("P.voq"));
    notes::ProjectStore::create(file, QStringLiteral("P"), {QStringLiteral("one")});
    const QString taken = path(QStringLiteral("Taken.voq"));
    {
        QFile other(taken);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
    }
    if (readOnly)
        projects->setFileOperationsFactoryForTesting([] { return std::make_unique<ReadOnly>(); });
    QCOMPARE(projects->open(file), QString());
    // Taken before the rename. After the event loop has settled, both this file and Taken.voq must
    // still hold the same bytes.
    const QByteArray before = bytesOf(file);
    QSignalSpy renamed(projects, &Projects::openProjectRenamed);

    const QString said = projects->rename(name, renameFile);
    QVERIFY2(said.contains(reason), qPrintable(said));
    // A refused rename leaves the name, the path and the signal untouched.
    QCOMPARE(projects->displayName(), QStringLiteral("P"));
    QCOMPARE(projects->openProject()->filePath(), file);
    QVERIFY(renamed.isEmpty());
    QVERIFY(support::runUntilIdle());
    QCOMPARE(bytesOf(file), before);
    QCOMPARE(bytesOf(taken), QByteArray("someone else's"));
}

QTEST_GUILESS_MAIN(TestProjects)
#include "tst_projects.moc"
