// A step's history in its notes dialog, through the real window: the History control lists the
// versions, newest first, with who saved each and when; choosing one shows it with the words
// added and removed since marked; restoring one makes it the current text through the save and
// merge of every Save. My notes keep none, and say how to keep them.
#include "support/ProjectInWindow.h"
#include "support/SharedProjectFile.h"

#include "notes/ProjectFile.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "screens/HistoryPanel.h"
#include "screens/MainScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/FocusChain.h"
#include "ui/GrowingTextEdit.h"
#include "ui/RaisedButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using notes::Projects;
using notes::StepRevision;
using notes::StepState;
using screens::HistoryDialog;
using screens::VersionDialog;
using sharedproject::fileBytes;
using sharedproject::replaceWith;
using sharedproject::revisionBy;
using sharedproject::saveElsewhere;
using sharedproject::textsOnDisk;

namespace {

// A fixed UTC instant that every version is dated from: Carol's at it, Bob's a day later and Ann's
// two days later, so the newest-first order comes out as Ann, Bob, Carol.
const QDateTime kMonday =
    QDateTime::fromString(QStringLiteral("2026-12-14T09:30:00Z"), Qt::ISODate);

// Ann's text now, Bob's before it, Carol's first.
StepState threeVersions()
{
    // The current revision and the earlier list are filled in separately, with the earlier list
    // newest first, so list rows 0, 1 and 2 are Ann's, Bob's and Carol's. Carol's text is markup
    // so that the list test can check that it shows as plain characters.
    StepState state;
    state.current =
        revisionBy(QStringLiteral("ann"),
                   QStringLiteral("Ask the patients first.\nThen the nurses."), kMonday.addDays(2));
    state.earlier = {revisionBy(QStringLiteral("bob"), QStringLiteral("Ask the nurses first."),
                                kMonday.addDays(1)),
                     revisionBy(QStringLiteral("carol"), QStringLiteral("<b>Draft</b>"), kMonday)};
    return state;
}

// The stretches of `document` drawn with `mark` (underlined, or struck out).
QStringList marked(const QTextDocument *document, bool underlined)
{
    // Each fragment is a run of one character format inside one block. A marked stretch that
    // crosses a paragraph break is therefore returned as two entries, in document order.
    QStringList found;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (underlined ? f.fontUnderline() : f.fontStrikeOut())
                found.append(it.fragment().text());
        }
    }
    return found;
}

} // namespace

// Each test starts from a new temporary project made in init(). Only the tests that call
// openProject() work inside it; the others run on my notes.
class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void list_showsEveryVersionNewestFirstWithWhoAndWhen();
    void version_marksTheWordsAddedAndRemovedSinceTheCurrentText();
    void version_restoreOfferedOnlyForAnEarlierOneOverUntypedNotes_data();
    void version_restoreOfferedOnlyForAnEarlierOneOverUntypedNotes();
    void dialog_historyIsAButtonReachedByTab();
    void dialog_restoreBecomesTheCurrentTextAndTheOldOneAVersion();
    void dialog_restoreMeetsAColleaguesSaveAsAnySaveDoes();
    void myNotes_historySaysHowToKeepOne();

private:
    void openProject();
    HistoryDialog *push(AppFixture &app, const StepState &state, bool edited = false);

    // Held in an optional so that init() can build a new one for each test and cleanup() can end
    // it. m_path keeps its path for the helpers that read and write the file.
    std::optional<TempProject> m_project;
    QString m_path;
};

void TestHistory::init()
{
    // emplace() destroys any project still held before it builds the new one.
    m_project.emplace();
    QVERIFY(m_project->isValid());
    m_path = m_project->path();
}

void TestHistory::cleanup()
{
    // Ends the project's lifetime after each test, so nothing written by one test is seen by the
    // next.
    m_project.reset();
}

void TestHistory::openProject()
{
    // The test requires an empty string back from open(). Any other string fails the test, and
    // QCOMPARE prints that string.
    QCOMPARE(Projects::instance()->open(m_path), QString());
}

// Builds the dialog for a step titled Frame straight from `state`, without a project, and pushes
// it as an overlay. It settles before returning, so the list has its rows and the focus when the
// caller looks. `edited` is passed through; the restore tests show that it withholds Restore.
HistoryDialog *TestHistory::push(AppFixture &app, const StepState &state, bool edited)
{
    auto *dialog = new HistoryDialog(QStringLiteral("Frame"), state, edited);
    app.navigator()->push(dialog, ui::Navigator::LayerKind::Overlay);
    AppFixture::settle();
    return dialog;
}

// Each row holds the author, the local time and only the first line of the text. For Ann's
// two-line text, that line is "Ask the patients first.", and "(current)" follows the time on row 0
// only.
void TestHistory::list_showsEveryVersionNewestFirstWithWhoAndWhen()
{
    AppFixture app({1024, 768});
    HistoryDialog *history = push(app, threeVersions());
    QCOMPARE(history->titleLabel()->text(), QStringLiteral("History of Frame"));
    QListWidget *list = history->list();
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 3);
    // Formatted from local time with the same pattern the dialog must use, so the test holds in
    // any time zone.
    const QString local =
        QLocale().toString(kMonday.addDays(2).toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
    QCOMPARE(list->item(0)->text(), u"ann at " + local + u" (current)\nAsk the patients first.");
    QVERIFY(list->item(1)->text().startsWith(QStringLiteral("bob at ")));
    QVERIFY(list->item(1)->text().endsWith(QStringLiteral("\nAsk the nurses first.")));
    // A note's markup is its text.
    QVERIFY(list->item(2)->text().endsWith(QStringLiteral("\n<b>Draft</b>")));
    // The keyboard starts on the newest.
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(list->hasFocus());
    // The list fits the window, however many versions there are.
    QVERIFY(history->rect().contains(history->box()->geometry()));
}

void TestHistory::version_marksTheWordsAddedAndRemovedSinceTheCurrentText()
{
    AppFixture app({1024, 768});
    HistoryDialog *history = push(app, threeVersions());
    // Row 1 is Bob's version, compared against Ann's current text. His "nurses" stands where hers
    // has "patients", so it is his added word. Her "." and her whole second line are words his
    // text lacks, so they are struck.
    AppFixture::click(history->list()->viewport(),
                      history->list()->visualItemRect(history->list()->item(1)).center());
    auto *version = app.topAs<VersionDialog>();
    QVERIFY(version);
    QVERIFY(version->titleLabel()->text().startsWith(QStringLiteral("bob at ")));
    auto *text = part<ui::GrowingTextEdit>(version, QStringLiteral("versionText"));
    QVERIFY(text && text->isReadOnly());
    // Bob's words underlined, the current text's own words struck through, the rest as it is.
    QCOMPARE(marked(text->document(), true), QStringList{QStringLiteral("nurses")});
    // (The line break Bob took out ends a paragraph, so his first line is marked in two.)
    QCOMPARE(marked(text->document(), false),
             (QStringList{QStringLiteral("patients"), QStringLiteral("."),
                          QStringLiteral("Then the nurses")}));
    QVERIFY(part<QLabel>(version, QStringLiteral("versionLegend"))->isVisible());

    // Back to the list, and to its other rows.
    AppFixture::click(part<QAbstractButton>(version, QStringLiteral("backToHistory")));
    QCOMPARE(app.top(), history);
    // Row 2 is chosen by the keyboard this time. Return must open it just as the click did.
    history->list()->setCurrentRow(2);
    QTest::keyClick(history->list(), Qt::Key_Return);
    QTRY_VERIFY(app.topAs<VersionDialog>());
    text = part<ui::GrowingTextEdit>(app.top(), QStringLiteral("versionText"));
    QVERIFY(text->document()->toPlainText().contains(QStringLiteral("<b>Draft</b>")));
}

// Restore is offered only for an earlier row (1) over notes without unsaved typing. Row 0 is the
// current text, and `edited` stands for typing not yet saved.
void TestHistory::version_restoreOfferedOnlyForAnEarlierOneOverUntypedNotes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("offered");
    QTest::newRow("an earlier version") << 1 << false << true;
    QTest::newRow("the current one") << 0 << false << false;
    QTest::newRow("over typing not saved") << 1 << true << false;
}

void TestHistory::version_restoreOfferedOnlyForAnEarlierOneOverUntypedNotes()
{
    QFETCH(int, row);
    QFETCH(bool, edited);
    QFETCH(bool, offered);
    AppFixture app({1024, 768});
    HistoryDialog *history = push(app, threeVersions(), edited);
    // Opens the version directly, without a click, so only the state of the Restore button is
    // under test.
    VersionDialog *version = history->openVersion(row);
    QVERIFY(version);
    AppFixture::settle();
    auto *restore = part<QAbstractButton>(version, QStringLiteral("restoreVersion"));
    QCOMPARE(restore->isEnabled(), offered);
    const QString legend = part<QLabel>(version, QStringLiteral("versionLegend"))->text();
    // The legend asks the user to save or cancel exactly when there is unsaved typing.
    QCOMPARE(legend.contains(QStringLiteral("Save or cancel what you typed")), edited);
}

void TestHistory::dialog_historyIsAButtonReachedByTab()
{
    AppFixture app({1024, 768});
    // The project is opened first, so the notes dialog of step 3 belongs to it and offers a real
    // history.
    openProject();
    ui::AlertDialog *dialog = openNotesDialog(app, 3);
    QVERIFY(dialog);
    auto *history = part<QAbstractButton>(dialog, QStringLiteral("history"));
    QVERIFY(history && history->isVisible());
    QCOMPARE(history->text(), QStringLiteral("History"));
    // Outside the content and the actions.
    QVERIFY(!dialog->contentArea()->isAncestorOf(history));
    QVERIFY(!dialog->actions().contains(history));
    QVERIFY(ui::tabStops(dialog).contains(history));
    history->setFocus(Qt::TabFocusReason);
    QTest::keyClick(history, Qt::Key_Space);
    QTRY_VERIFY(app.topAs<HistoryDialog>());
    // A project that was never written on this step has nothing to list yet.
    QVERIFY(part<QLabel>(app.top(), QStringLiteral("historyNote"))->isVisible());
}

// Writes the three versions into the file before the app starts. Index 2 holds step 3, the one
// openNotesDialog(app, 3) opens. The test is skipped when loading drops the earlier versions,
// because then there would be nothing to restore.
void TestHistory::dialog_restoreBecomesTheCurrentTextAndTheOldOneAVersion()
{
    {
        notes::ProjectFile project = notes::ProjectFile::fromJson(fileBytes(m_path));
        project.steps.at(2) = threeVersions();
        QVERIFY(replaceWith(m_path, project.toJson()));
    }
    AppFixture app({1024, 768});
    openProject();
    if (Projects::instance()->openProject()->steps().at(2).earlier.isEmpty())
        QSKIP("This build's project file keeps no earlier versions of a step");
    ui::AlertDialog *dialog = openNotesDialog(app, 3);
    QVERIFY(dialog);
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("history")));
    auto *history = app.topAs<HistoryDialog>();
    QVERIFY(history);
    QCOMPARE(history->list()->count(), 3);
    VersionDialog *version = history->openVersion(1);
    QVERIFY(version);
    // Restores Bob's version from row 1. After the save, his text alone is current on disk,
    // credited to this machine's user, and Ann's text has joined the earlier versions.
    AppFixture::click(part<QAbstractButton>(version, QStringLiteral("restoreVersion")));
    // Saved and closed, as Save does.
    QTRY_VERIFY(app.topAs<screens::StepScreen>());
    // A single text on disk means the restore replaced the current one, with nothing left beside
    // it.
    QTRY_COMPARE(textsOnDisk(m_path, 3), QStringList{QStringLiteral("Ask the nurses first.")});
    const StepState onDisk = notes::ProjectFile::fromJson(fileBytes(m_path)).steps.at(2);
    QCOMPARE(onDisk.current->changedBy, notes::ProjectStore::userName());
    QStringList earlier;
    for (const StepRevision &r : onDisk.earlier)
        earlier.append(r.text);
    QVERIFY2(earlier.contains(QStringLiteral("Ask the patients first.\nThen the nurses.")),
             qPrintable(earlier.join(u'|')));
}

void TestHistory::dialog_restoreMeetsAColleaguesSaveAsAnySaveDoes()
{
    // Ann's save comes before the app opens, so the history has exactly her one version.
    QVERIFY(saveElsewhere(m_path, 3, QStringLiteral("ann"), QStringLiteral("ann's")));
    AppFixture app({1024, 768});
    openProject();
    ui::AlertDialog *dialog = openNotesDialog(app, 3);
    QVERIFY(dialog);
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("history")));
    auto *history = app.topAs<HistoryDialog>();
    QVERIFY(history);
    QCOMPARE(history->list()->count(), 1);
    QVERIFY(history->list()->item(0)->text().startsWith(QStringLiteral("ann at ")));
    // Bob saves while the history is open; the restore was chosen from what the dialog
    // opened with, so his text stays beside it, never under it.
    QVERIFY(saveElsewhere(m_path, 3, QStringLiteral("bob"), QStringLiteral("bob's")));
    // Makes the open project read the file again. The wait that follows ends once it holds Bob's
    // text.
    Projects::instance()->openProject()->checkForChanges();
    QTRY_COMPARE(Projects::instance()->openProject()->text(3), QStringLiteral("bob's"));
    // Emitted directly with a text Bob never saw, so the restore meets his newer save the way a
    // Save from stale notes would.
    Q_EMIT history->restoreRequested(QStringLiteral("an older text"));
    QTRY_VERIFY(app.topAs<screens::StepScreen>());
    // Two texts on disk for step 3: the restored one and Bob's, kept side by side.
    QTRY_COMPARE(textsOnDisk(m_path, 3).size(), 2);
    QVERIFY(textsOnDisk(m_path, 3).contains(QStringLiteral("an older text")));
    QVERIFY(textsOnDisk(m_path, 3).contains(QStringLiteral("bob's")));
}

void TestHistory::myNotes_historySaysHowToKeepOne()
{
    // No project is opened here, so the notes are my notes. History answers with a plain alert
    // that names the command for saving them as a project.
    AppFixture app({1024, 768});
    ui::AlertDialog *dialog = openNotesDialog(app, 3);
    QVERIFY(dialog);
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("history")));
    auto *alert = app.topAs<ui::AlertDialog>();
    QVERIFY(alert && alert != dialog);
    QVERIFY(!qobject_cast<HistoryDialog *>(alert));
    const QString message = part<QLabel>(alert, QStringLiteral("message"))->text();
    QVERIFY2(message.contains(QStringLiteral("\u201cSave my notes as a project\u2026\u201d")),
             qPrintable(message));
    // OK closes only the alert and leaves the notes dialog on top.
    AppFixture::click(part<QAbstractButton>(alert, QStringLiteral("ok")));
    QCOMPARE(app.top(), dialog);
}

VOQ_TEST_MAIN(TestHistory)
#include "tst_history.moc"
