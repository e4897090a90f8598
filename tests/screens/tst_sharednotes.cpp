// A project that a colleague edits too, through the real window: the notes dialog says when its
// step changed on disk while the user writes and keeps what they typed, a Save that makes a
// conflict says so, a conflict shows every version with who saved it and when and is settled by
// one choice or by the next Save, and the report shows notes as they arrive. With My notes the
// dialog is as it always was.
#include "support/ProjectInWindow.h"
#include "support/SharedProjectFile.h"

#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "notes/SharedNotes.h"
#include "screens/ConflictPanel.h"
#include "screens/MainScreen.h"
#include "screens/ReportScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Navigator.h"
#include "ui/Notice.h"
#include "ui/RaisedButton.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using notes::ProjectFile;
using notes::Projects;
using notes::StepRevision;
using notes::StepState;
using screens::StepScreen;
using sharedproject::fileBytes;
using sharedproject::revisionBy;
using sharedproject::saveElsewhere;
using sharedproject::textsOnDisk;

namespace {

ui::AlertDialog *openDialog(AppFixture &app, int step)
{
    return openNotesDialog(app, step);
}

ui::GrowingTextEdit *input(const QWidget *dialog)
{
    return part<ui::GrowingTextEdit>(dialog, QStringLiteral("notesInput"));
}

// Two colleagues saved `step` from the same version; the file keeps both. The step as the file
// then holds it, its versions in the order the dialog shows them.
StepState writeConflict(const QString &path, int step)
{
    ProjectFile project = ProjectFile::fromJson(fileBytes(path));
    const StepState base = project.steps.at(step - 1);
    project.steps.at(step - 1) = notes::mergeStep(
        notes::savedStep(base, revisionBy(QStringLiteral("ann"), QStringLiteral("ann's"))),
        notes::savedStep(base, revisionBy(QStringLiteral("bob"), QStringLiteral("bob's"))));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(project.toJson()) < 0 || !file.commit())
        return {};
    return ProjectFile::fromJson(fileBytes(path)).steps.at(step - 1);
}

bool noticeShows(AppFixture &app)
{
    return AppFixture::waitFor(
        [&] { return app.navigator()->notice() && app.navigator()->notice()->isVisible(); });
}

} // namespace

class TestSharedNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dialog_saysWhenItsStepChangedWhileTheUserWrites();
    void dialog_linesAboveTakeTheirRoomFromALongInput();
    void conflict_showsBothVersionsAndTheNextSaveResolves();
    void conflict_settledByOneChoice_data();
    void conflict_settledByOneChoice();
    void conflict_versionsSideBySideWhereTheWidthAllows_data();
    void conflict_versionsSideBySideWhereTheWidthAllows();
    void showTheirVersion_isAButtonTheKeyboardReaches();
    void report_showsNotesAsTheyArrive();
    void myNotes_dialogAsAlways();

private:
    void openProject();

    std::optional<TempProject> m_project;
    QString m_path;
};

void TestSharedNotes::init()
{
    m_project.emplace();
    QVERIFY(m_project->isValid());
    m_path = m_project->path();
}

void TestSharedNotes::cleanup()
{
    m_project.reset();
}

void TestSharedNotes::openProject()
{
    QCOMPARE(Projects::instance()->open(m_path), QString());
    notes::ProjectWatcher::Timing timing;
    timing.poll = 50ms;
    timing.quiet = 30ms;
    timing.longestWait = 300ms;
    Projects::instance()->openProject()->setWatchTiming(timing);
}

void TestSharedNotes::dialog_saysWhenItsStepChangedWhileTheUserWrites()
{
    AppFixture app({1024, 768});
    openProject();
    ui::AlertDialog *dialog = openDialog(app, 4);
    QVERIFY(dialog);
    auto *line = part<QLabel>(dialog, QStringLiteral("changedOnDiskLine"));
    auto *show = part<QAbstractButton>(dialog, QStringLiteral("showOtherVersion"));
    auto *other = part<QLabel>(dialog, QStringLiteral("otherVersion"));
    QVERIFY(line && show && other);
    QVERIFY(!line->isVisible() && !show->isVisible() && !other->isVisible());
    QVERIFY(!part<QLabel>(dialog, QStringLiteral("conflictNotice"))->isVisible());
    QTest::keyClicks(input(dialog), QStringLiteral("my idea"));

    QVERIFY(saveElsewhere(m_path, 4, QStringLiteral("bob"), QStringLiteral("bob's <b>idea</b>")));
    QTRY_VERIFY(line->isVisible());
    QVERIFY2(line->text().startsWith(QStringLiteral("Changed by bob at ")),
             qPrintable(line->text()));
    QVERIFY(line->text().endsWith(QStringLiteral(" while you were writing")));
    QCOMPARE(line->textFormat(), Qt::PlainText);
    QCOMPARE(input(dialog)->text(), QStringLiteral("my idea"));

    QVERIFY(show->isVisible());
    AppFixture::click(show);
    QVERIFY(other->isVisible());
    QCOMPARE(other->text(), QStringLiteral("bob's <b>idea</b>"));
    QCOMPARE(other->textFormat(), Qt::PlainText);

    // Saved after bob's, from what the user saw before it: both are kept, and the user hears
    // of it.
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("save")));
    QTRY_COMPARE(textsOnDisk(m_path, 4),
                 (QStringList{QStringLiteral("my idea"), QStringLiteral("bob's <b>idea</b>")}));
    QVERIFY(noticeShows(app));
    QCOMPARE(app.navigator()->notice()->text(),
             QStringLiteral("bob saved Ideate while you were writing. Both versions are kept: "
                            "open its notes to choose."));
}

void TestSharedNotes::dialog_linesAboveTakeTheirRoomFromALongInput()
{
    AppFixture app({800, 500});
    openProject();
    ui::AlertDialog *dialog = openDialog(app, 2);
    QVERIFY(dialog);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    input(dialog)->setText(lines.join(u'\n'));
    QScrollBar *outer = dialog->contentArea()->verticalScrollBar();
    const auto fitsTheWindow = [&] {
        const QRect room =
            dialog->rect().adjusted(ui::AlertDialog::kMinMargin, ui::AlertDialog::kMinMargin,
                                    -ui::AlertDialog::kMinMargin, -ui::AlertDialog::kMinMargin);
        return room.contains(dialog->box()->geometry()) && outer->maximum() == 0 &&
               input(dialog)->verticalScrollBar()->maximum() > 0;
    };
    QTRY_VERIFY(fitsTheWindow());

    // The line and their version come above the input: the input gives up the room, so the
    // user's text still scrolls in the input and the dialog as a whole never does.
    QVERIFY(saveElsewhere(m_path, 2, QStringLiteral("bob"), QStringLiteral("bob's idea")));
    auto *line = part<QLabel>(dialog, QStringLiteral("changedOnDiskLine"));
    QTRY_VERIFY(line->isVisible());
    QTRY_VERIFY(fitsTheWindow());
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("showOtherVersion")));
    QTRY_VERIFY(fitsTheWindow());
}

void TestSharedNotes::conflict_showsBothVersionsAndTheNextSaveResolves()
{
    QVERIFY(writeConflict(m_path, 2).current);
    AppFixture app({1024, 768});
    openProject();
    ui::AlertDialog *dialog = openDialog(app, 2);
    QVERIFY(dialog);
    auto *notice = part<QLabel>(dialog, QStringLiteral("conflictNotice"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QString::fromUtf8(notes::kConflictNotice));
    // Both texts, and nothing written into them.
    const QString shown = input(dialog)->text();
    for (const QString &expected : {QStringLiteral("ann's"), QStringLiteral("bob's")})
        QVERIFY2(shown.contains(expected), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Version by")), qPrintable(shown));

    // The user keeps what they want.
    input(dialog)->selectAll();
    QTest::keyClicks(input(dialog), QStringLiteral("ann's and bob's"));
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("save")));
    QTRY_COMPARE(textsOnDisk(m_path, 2), QStringList{QStringLiteral("ann's and bob's")});
}

void TestSharedNotes::conflict_settledByOneChoice_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("kept"); // the version kept, or -1 for both
    QTest::newRow("keep the current one") << QStringLiteral("keepVersion0") << 0;
    QTest::newRow("keep the other one") << QStringLiteral("keepVersion1") << 1;
    QTest::newRow("keep both") << QStringLiteral("keepBoth") << -1;
}

void TestSharedNotes::conflict_settledByOneChoice()
{
    QFETCH(QString, control);
    QFETCH(int, kept);
    const StepState before = writeConflict(m_path, 3);
    QCOMPARE(before.conflicts.size(), 1);
    const QList<StepRevision> versions = notes::versionsOf(before);
    AppFixture app({1024, 768});
    openProject();
    ui::AlertDialog *dialog = openDialog(app, 3);
    QVERIFY(dialog);

    // Each version under who saved it and when, as it was saved.
    for (int i = 0; i < versions.size(); ++i) {
        const QString index = QString::number(i);
        auto *by = part<QLabel>(dialog, u"versionBy" + index);
        auto *text = part<QLabel>(dialog, u"versionText" + index);
        QVERIFY(by && text && by->isVisible() && text->isVisible());
        QCOMPARE(by->text(), notes::whoAndWhen(versions.at(i)));
        QCOMPARE(text->text(), versions.at(i).text);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // In the page's own ink, not the faint colour of the box's frame line.
        QCOMPARE(by->palette().color(QPalette::WindowText),
                 dialog->palette().color(QPalette::WindowText));
        QCOMPARE(text->palette().color(QPalette::WindowText),
                 dialog->palette().color(QPalette::WindowText));
    }

    AppFixture::click(part<QAbstractButton>(dialog, control));
    QCOMPARE(app.top(), app.topAs<StepScreen>());
    const QString expected =
        kept < 0 ? versions.at(0).text + u"\n\n" + versions.at(1).text : versions.at(kept).text;
    QTRY_COMPARE(textsOnDisk(m_path, 3), QStringList{expected});
    // Settled through the one save: every version it replaced is named in its history, so no
    // copy of the file brings one back as a conflict.
    const StepState after = ProjectFile::fromJson(fileBytes(m_path)).steps.at(2);
    QVERIFY(after.conflicts.isEmpty());
    for (const StepRevision &version : versions)
        QVERIFY(after.current->history.contains(version.rev));
    // Nothing to tell: the save made no conflict.
    AppFixture::settle();
    QVERIFY(!app.navigator()->notice() || !app.navigator()->notice()->isVisible());
}

void TestSharedNotes::conflict_versionsSideBySideWhereTheWidthAllows_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("wide") << QSize(1024, 768) << true;
    QTest::newRow("narrow") << QSize(400, 800) << false;
}

void TestSharedNotes::conflict_versionsSideBySideWhereTheWidthAllows()
{
    QFETCH(QSize, window);
    QFETCH(bool, sideBySide);
    QVERIFY(writeConflict(m_path, 1).current);
    AppFixture app(window);
    openProject();
    ui::AlertDialog *dialog = openDialog(app, 1);
    QVERIFY(dialog);
    QWidget *first = part<QWidget>(dialog, QStringLiteral("version0"));
    QWidget *second = part<QWidget>(dialog, QStringLiteral("version1"));
    QVERIFY(first && second);
    QTRY_VERIFY(first->width() > 0);
    const QRect a = geometryIn(first, dialog);
    const QRect b = geometryIn(second, dialog);
    QVERIFY(!a.intersects(b));
    if (sideBySide) {
        QVERIFY(b.left() > a.right());
        QCOMPARE(b.top(), a.top());
    } else {
        QVERIFY(b.top() > a.bottom());
        QCOMPARE(b.left(), a.left());
    }
}

void TestSharedNotes::showTheirVersion_isAButtonTheKeyboardReaches()
{
    AppFixture app({1024, 768});
    openProject();
    ui::AlertDialog *dialog = openDialog(app, 5);
    QVERIFY(dialog);
    QVERIFY(saveElsewhere(m_path, 5, QStringLiteral("bob"), QStringLiteral("bob's")));
    auto *show = part<ui::RaisedButton>(dialog, QStringLiteral("showOtherVersion"));
    QVERIFY(show);
    QTRY_VERIFY(show->isVisible());
    QVERIFY(show->focusPolicy() & Qt::TabFocus);
    // From the dialog's first control, Tab goes round its own controls and reaches it.
    QAbstractButton *save = part<QAbstractButton>(dialog, QStringLiteral("save"));
    save->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10 && QApplication::focusWidget() != show; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), show);
    QTest::keyClick(show, Qt::Key_Space);
    QVERIFY(part<QLabel>(dialog, QStringLiteral("otherVersion"))->isVisible());
    QCOMPARE(show->text(), QStringLiteral("Hide their version"));
}

void TestSharedNotes::report_showsNotesAsTheyArrive()
{
    AppFixture app({1024, 768});
    openProject();
    screens::ReportScreen::start(app.home());
    AppFixture::settle();
    auto *report = app.topAs<screens::ReportScreen>();
    QVERIFY(report);
    auto *notes = part<ui::GrowingTextEdit>(report, QStringLiteral("notes5"));
    QVERIFY(notes);
    QCOMPARE(notes->text(), QString());

    QVERIFY(saveElsewhere(m_path, 5, QStringLiteral("bob"), QStringLiteral("arrived")));
    QTRY_COMPARE(notes->text(), QStringLiteral("arrived"));
}

void TestSharedNotes::myNotes_dialogAsAlways()
{
    AppFixture app({1024, 768});
    ui::AlertDialog *dialog = openDialog(app, 4);
    QVERIFY(dialog);
    QVERIFY(!part(dialog, QStringLiteral("sharedNotes")));
    QVERIFY(input(dialog));
}

VOQ_TEST_MAIN(TestSharedNotes)
#include "tst_sharednotes.moc"
