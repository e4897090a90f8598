// The open project as the pages see it, through DataManager, and what the app remembers of
// projects between runs: the recent list and the project to reopen.
#include "support/Idle.h"
#include "support/TempDataHome.h"

#include "platform/ProjectStore.h"
#include "tools/DataManager.h"
#include "tools/Projects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using tools::DataManager;
using tools::Projects;
using tools::RecentProject;

namespace {

// Waits for the saved text of one step, running the event loop for at most the 5000 ms default of
// finishes(); on a timeout it returns "<no answer>", so a hang shows up as a failed comparison
// naming that text rather than blocking the run.
QString notes(int step)
{
    QFuture<QString> loaded = DataManager::getSavedNotes(step);
    if (!finishes(loaded))
        return QStringLiteral("<no answer>");
    return loaded.result();
}

// Same wait for every step's text; a timeout gives a one-entry list holding "<no answer>", which
// cannot equal the six-entry lists the tests expect.
QStringList allNotes()
{
    QFuture<QStringList> loaded = DataManager::getSavedNotesList();
    if (!finishes(loaded))
        return {QStringLiteral("<no answer>")};
    return loaded.result();
}

// True only when the save's future finishes in time; its result is never read, so a save that
// finishes but cannot reach the file is seen only through Projects::saveFailed, as
// readOnlyProject_failedSaveIsSignalled does.
bool save(int step, const QString &text)
{
    return finishes(DataManager::saveNotes(step, text));
}

} // namespace

// Each slot runs against a fresh TempDataHome made in init() and dropped in cleanup(), while
// Projects::instance() lives for the whole process and so must be put back to its first-run state
// between slots.
class TestProjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void notes_goToTheOpenProjectAndMyNotesStayAsTheyWere();
    void saveMyNotesAs_copiesThemAndOpensTheCopy();
    void badFile_namesTheReasonAndTheOpenProjectStays();
    void sameFileTwice_staysOpenOnce();
    void create_overTheOpenProject_isRefused();
    void recent_mostRecentFirstBoundedAndForgettable();
    void reopenLast_opensWhatWasOpen();
    void reopenLast_goneProject_leavesMyNotesWithTheReason();
    void reopenLast_hugeProject_isRefusedUnreadWithTheReason();
    void readOnlyProject_failedSaveIsSignalled();

private:
    // Project files are placed inside the temporary home, so they go when m_home is reset.
    QString path(const QString &name) const { return QDir(m_home->path()).filePath(name); }
    std::unique_ptr<TempDataHome> m_home;
};

void TestProjects::init()
{
    // An empty per-user directory for every slot makes each one start as a first run with "My
    // notes" open; the check fails the slot if the temporary directory could not be made.
    m_home = std::make_unique<TempDataHome>();
    QVERIFY(m_home->isValid());
}

void TestProjects::cleanup()
{
    // The shared instance is reset while the temporary directory it used still exists, before
    // m_home is dropped and the environment restored.
    Projects::instance()->resetForTesting();
    // An empty factory clears the read-only operations that readOnlyProject_failedSaveIsSignalled
    // installs.
    Projects::instance()->setFileOperationsFactoryForTesting({});
    m_home.reset();
}

void TestProjects::notes_goToTheOpenProjectAndMyNotesStayAsTheyWere()
{
    Projects *projects = Projects::instance();
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    QVERIFY(save(4, QStringLiteral("my ideas")));

    QSignalSpy changed(projects, &Projects::openProjectChanged);
    QCOMPARE(projects->create(path(QStringLiteral("Clinic.voq")), QStringLiteral("Clinic intake")),
             QString());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(projects->displayName(), QStringLiteral("Clinic intake"));
    // A newly created project has six empty notes, one per step.
    QCOMPARE(allNotes(), QStringList(6, QString()));
    QVERIFY(save(4, QStringLiteral("clinic ideas")));
    QVERIFY(save(2, QStringLiteral("clinic problem")));
    QCOMPARE(notes(4), QStringLiteral("clinic ideas"));

    projects->showMyNotes();
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    QCOMPARE(notes(4), QStringLiteral("my ideas"));
    QCOMPARE(notes(2), QString());
    QVERIFY(support::runUntilIdle());
    // Once pending writes have run, the per-user store must hold none of the project's text; with
    // no store file at all, "<no file>" passes as well.
    QVERIFY(!m_home->storeFileBytes().value_or("<no file>").contains("clinic"));

    QCOMPARE(projects->open(path(QStringLiteral("Clinic.voq"))), QString());
    // The list is zero-based and steps one-based: step 2's text lands at index 1 and step 4's at
    // index 3.
    QCOMPARE(
        allNotes(),
        (QStringList{
            {}, QStringLiteral("clinic problem"), {}, QStringLiteral("clinic ideas"), {}, {}}));
}

void TestProjects::saveMyNotesAs_copiesThemAndOpensTheCopy()
{
    QVERIFY(save(1, QStringLiteral("one")));
    QVERIFY(save(6, QStringLiteral("six")));
    QVERIFY(support::runUntilIdle());
    // The store's bytes after "one" and "six" have been written, compared at the end to show that
    // editing the copy leaves My notes unchanged.
    const QByteArray myNotes = m_home->storeFileBytes().value_or("<no file>");
    QVERIFY(myNotes.contains("six"));
    QFuture<QString> saved = Projects::instance()->saveMyNotesAs(path(QStringLiteral("Copy.voq")),
                                                                 QStringLiteral("Copy"));
    QVERIFY(finishes(saved));
    QCOMPARE(saved.result(), QString());
    QCOMPARE(Projects::instance()->displayName(), QStringLiteral("Copy"));
    QCOMPARE(notes(1), QStringLiteral("one"));
    QCOMPARE(notes(6), QStringLiteral("six"));
    QVERIFY(save(1, QStringLiteral("changed in the copy")));
    Projects::instance()->showMyNotes();
    QCOMPARE(notes(1), QStringLiteral("one"));
    QVERIFY(support::runUntilIdle());
    QCOMPARE(m_home->storeFileBytes().value_or("<no file>"), myNotes);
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
        // A file that states format version 7, which open() must refuse as coming from a newer
        // version.
        file.write(R"({"format":"voq-project","version":7,"name":"Later"})");
    }
    QSignalSpy changed(projects, &Projects::openProjectChanged);
    QVERIFY(projects->open(bad).contains(QStringLiteral("newer version")));
    QVERIFY(projects->open(path(QStringLiteral("Missing.voq")))
                .contains(QStringLiteral("does not exist")));
    // Neither refused open emits openProjectChanged, and Good stays open with its text.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(projects->displayName(), QStringLiteral("Good"));
    QCOMPARE(notes(3), QStringLiteral("kept"));
    // Only Good.voq is remembered; the failed opens add nothing to the recent list.
    QCOMPARE(projects->recent().size(), 1);
}

void TestProjects::sameFileTwice_staysOpenOnce()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("P.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("P")), QString());
    QVERIFY(save(1, QStringLiteral("typed")));
    platform::ProjectStore *store = projects->openProject();
    QSignalSpy changed(projects, &Projects::openProjectChanged);
    // Reached again by another spelling of its path, it is the same project, as it was.
    QCOMPARE(projects->open(QDir(m_home->path()).filePath(QStringLiteral("./P.voq"))), QString());
    // No change is signalled and the very same store object is still open.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(projects->openProject(), store);
    QCOMPARE(notes(1), QStringLiteral("typed"));
}

void TestProjects::create_overTheOpenProject_isRefused()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("P.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("P")), QString());
    QVERIFY(save(1, QStringLiteral("typed")));
    // Creating or copying over the file of the open project gives a non-empty reason, and P stays
    // open with its text.
    QVERIFY(!projects->create(file, QStringLiteral("Q")).isEmpty());
    QFuture<QString> copied = projects->saveMyNotesAs(file, QStringLiteral("Q"));
    QVERIFY(finishes(copied));
    QVERIFY(!copied.result().isEmpty());
    QCOMPARE(projects->displayName(), QStringLiteral("P"));
    QCOMPARE(notes(1), QStringLiteral("typed"));
}

void TestProjects::recent_mostRecentFirstBoundedAndForgettable()
{
    Projects *projects = Projects::instance();
    // The names checked below hold only when kRecentLimit is 8: P1 to P10 are created, P1 and P2
    // fall off, P5 moves to the front, P10 follows it and P3 stays last.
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
    // A deleted file keeps its place; the list is not pruned on reading.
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
    // An empty optional means nothing failed, and that includes having no project to reopen.
    QVERIFY(!projects->reopenLast());
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    QCOMPARE(projects->create(path(QStringLiteral("P.voq")), QStringLiteral("P")), QString());
    QVERIFY(save(2, QStringLiteral("two")));
    // The open project is forgotten as at the start of a new run, while what was remembered in the
    // store under m_home remains for reopenLast().
    projects->resetForTesting();
    QVERIFY(!projects->reopenLast());
    QCOMPARE(projects->displayName(), QStringLiteral("P"));
    QCOMPARE(notes(2), QStringLiteral("two"));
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
    // The failure carries the path that was remembered and a reason naming the missing file.
    const std::optional<Projects::Failure> failure = projects->reopenLast();
    QVERIFY(failure);
    QCOMPARE(failure->path, file);
    QVERIFY2(failure->reason.contains(QStringLiteral("does not exist")),
             qPrintable(failure->reason));
    QVERIFY(!projects->openProject());
    QCOMPARE(projects->displayName(), QStringLiteral("My notes"));
    // My notes is shown instead, still empty.
    QCOMPARE(notes(1), QString());
}

// A file larger than memory would end the program at every start, were it read whole.
void TestProjects::reopenLast_hugeProject_isRefusedUnreadWithTheReason()
{
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("Huge.voq"));
    QCOMPARE(projects->create(file, QStringLiteral("Huge")), QString());
    projects->resetForTesting();
    // 64 << 30 is 68,719,476,736 bytes, that is 65,536 MB of 1,048,576 bytes each, the figure the
    // reason must contain.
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
    // The unchanged size shows that the file was neither rewritten nor truncated.
    QCOMPARE(QFileInfo(file).size(), huge);
}

void TestProjects::readOnlyProject_failedSaveIsSignalled()
{
    // Every replaceableReason() call returns a non-empty reason; with these operations the opened
    // project reports isReadOnly(), and the same text reaches saveFailed.
    class ReadOnly final : public platform::StoreFileOperations {
    public:
        QString replaceableReason(const QString &) override
        {
            return QStringLiteral("its folder is read-only");
        }
    };
    Projects *projects = Projects::instance();
    const QString file = path(QStringLiteral("Shared.voq"));
    // The project is written directly through ProjectStore, with "theirs" as step 1's text, before
    // the read-only operations are installed.
    platform::ProjectStore::create(file, QStringLiteral("Shared"), {QStringLiteral("theirs")});
    projects->setFileOperationsFactoryForTesting([] { return std::make_unique<ReadOnly>(); });
    QCOMPARE(projects->open(file), QString());
    QVERIFY(projects->openProject()->isReadOnly());
    QCOMPARE(notes(1), QStringLiteral("theirs"));
    QSignalSpy failed(projects, &Projects::saveFailed);
    // The save's future still finishes; the refusal comes afterwards through saveFailed, which the
    // spy waits for (QSignalSpy::wait defaults to 5 seconds).
    QVERIFY(save(1, QStringLiteral("mine")));
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().first().toString(), QStringLiteral("its folder is read-only"));
    // Reopening the file from disk shows that "mine" never replaced "theirs".
    QCOMPARE(platform::ProjectStore::open(file)->text(1), QStringLiteral("theirs"));
}

// A QCoreApplication without widgets is enough for these slots.
QTEST_GUILESS_MAIN(TestProjects)
#include "tst_projects.moc"
