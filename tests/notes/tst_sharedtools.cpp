// The notes of a shared project as the pages get them: a step in conflict read as every version
// under a line of who and when, a dialog's save made after a colleague's kept beside theirs,
// word of a change that arrives while the dialog is open, and a look at the file when the
// window comes back to the front.
#include "support/SharedProjectFile.h"
#include "support/TempDataHome.h"

#include "notes/DataManager.h"
#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "notes/SharedNotes.h"

#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;
using notes::ProjectFile;
using notes::Projects;
using notes::StepRevision;
using notes::StepState;
using sharedproject::revisionBy;
using sharedproject::saveElsewhere;
using sharedproject::textsOnDisk;

class TestSharedTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void notesOf_data();
    void notesOf();
    void stepEdit_saveAfterAColleaguesKeepsBoth();
    void stepEdit_unchangedSaveLeavesTheColleaguesVersion();
    void activation_looksAtTheFile();

private:
    void openProject(bool systemWatcher = true);

    std::optional<TempDataHome> m_home;
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
};

void TestSharedTools::init()
{
    m_home.emplace();
    m_folder.emplace();
    QVERIFY(m_home->isValid() && m_folder->isValid());
    m_path = m_folder->filePath(QStringLiteral("Intake.voq"));
    notes::ProjectStore::create(m_path, QStringLiteral("Intake"), {QStringLiteral("one")});
}

void TestSharedTools::cleanup()
{
    Projects::instance()->resetForTesting();
    m_folder.reset();
    m_home.reset();
}

void TestSharedTools::openProject(bool systemWatcher)
{
    QCOMPARE(Projects::instance()->open(m_path), QString());
    notes::ProjectWatcher::Timing timing;
    timing.poll = systemWatcher ? 50ms : 1h;
    timing.quiet = 30ms;
    timing.longestWait = 300ms;
    timing.systemWatcher = systemWatcher;
    Projects::instance()->openProject()->setWatchTiming(timing);
}

void TestSharedTools::notesOf_data()
{
    QTest::addColumn<StepState>("state");
    QTest::addColumn<QString>("expected");
    const QDateTime at(QDate(2026, 12, 17), QTime(9, 30), QTimeZone::utc());
    const QString when =
        QLocale().toString(at.toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
    const StepRevision ann = revisionBy(QStringLiteral("ann"), QStringLiteral("ann's <b>"), at);
    const StepRevision bob = revisionBy(QStringLiteral("bob"), QStringLiteral("bob's"), at);

    QTest::newRow("never written") << StepState{} << QString();
    QTest::newRow("one version: its text alone")
        << StepState{ann, {}, {}} << QStringLiteral("ann's <b>");
    QTest::newRow("a conflict: each version under who and when")
        << StepState{ann, {bob}, {}}
        << (u"\u2014 Version by ann at " + when +
            u" \u2014\nann's <b>\n\n\u2014 Version by bob at " + when + u" \u2014\nbob's");
    StepRevision unknown = bob;
    unknown.changedBy.clear();
    unknown.changedAt = {};
    QTest::newRow("a version from a tool that wrote no author or time")
        << StepState{ann, {unknown}, {}}
        << (u"\u2014 Version by ann at " + when +
            u" \u2014\nann's <b>\n\n\u2014 Version by someone at an unknown time \u2014\nbob's");
}

void TestSharedTools::notesOf()
{
    QFETCH(StepState, state);
    QFETCH(QString, expected);
    QCOMPARE(notes::notesOf(state), expected);
}

void TestSharedTools::stepEdit_saveAfterAColleaguesKeepsBoth()
{
    openProject();
    notes::StepEdit edit(1);
    QVERIFY(edit.isShared());
    QSignalSpy changed(&edit, &notes::StepEdit::changedElsewhere);
    QVERIFY(saveElsewhere(m_path, 1, QStringLiteral("bob"), QStringLiteral("bob's one")));
    QTRY_COMPARE(changed.size(), 1);
    QVERIFY(changed.first().at(0).toString().startsWith(QStringLiteral("Changed by bob at ")));
    QCOMPARE(changed.first().at(1).toString(), QStringLiteral("bob's one"));

    notes::DataManager::saveNotes(1, QStringLiteral("my one"), edit.base());
    QTRY_COMPARE(textsOnDisk(m_path, 1),
                 (QStringList{QStringLiteral("my one"), QStringLiteral("bob's one")}));
    // The pages read both, each marked.
    QFuture<QString> shown = notes::DataManager::getSavedNotes(1);
    QVERIFY(finishes(shown));
    QVERIFY(shown.result().contains(QStringLiteral("Version by bob at ")));
}

void TestSharedTools::stepEdit_unchangedSaveLeavesTheColleaguesVersion()
{
    openProject();
    notes::StepEdit edit(1);
    QSignalSpy changed(&edit, &notes::StepEdit::changedElsewhere);
    QVERIFY(saveElsewhere(m_path, 1, QStringLiteral("bob"), QStringLiteral("bob's one")));
    QTRY_COMPARE(changed.size(), 1);
    // The user pressed Save without touching the text they opened: nothing of theirs to keep.
    notes::DataManager::saveNotes(1, QStringLiteral("one"), edit.base());
    QVERIFY(finishes(notes::DataManager::saveNotes(2, QStringLiteral("two"))));
    QTRY_COMPARE(textsOnDisk(m_path, 2), QStringList{QStringLiteral("two")});
    QCOMPARE(textsOnDisk(m_path, 1), QStringList{QStringLiteral("bob's one")});
}

// Without the system's watcher and with the poll an hour away, as on some shares: coming back
// to the window is what finds the colleague's save.
void TestSharedTools::activation_looksAtTheFile()
{
    openProject(false);
    QSignalSpy arrived(Projects::instance(), &Projects::notesArrived);
    QVERIFY(saveElsewhere(m_path, 3, QStringLiteral("bob"), QStringLiteral("three")));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(arrived.size(), 1);
    QCOMPARE(arrived.first().first().value<QList<int>>(), QList<int>{3});
    QCOMPARE(Projects::instance()->openProject()->text(3), QStringLiteral("three"));
}

QTEST_MAIN(TestSharedTools)
#include "tst_sharedtools.moc"
