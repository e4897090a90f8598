// A project that a colleague edits too, through the real window: the notes dialog says when its
// step changed on disk while the user writes and keeps what they typed, a conflict shows both
// versions with who saved them and when, the next Save resolves it, and the report shows notes
// as they arrive. With My notes the dialog is as it always was.
#include "support/ProjectInWindow.h"
#include "support/SharedProjectFile.h"

#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "notes/SharedNotes.h"
#include "screens/MainScreen.h"
#include "screens/ReportScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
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

} // namespace

class TestSharedNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dialog_saysWhenItsStepChangedWhileTheUserWrites();
    void dialog_linesAboveTakeTheirRoomFromALongInput();
    void conflict_showsBothVersionsAndTheNextSaveResolves();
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
    auto *show = part<QPushButton>(dialog, QStringLiteral("showOtherVersion"));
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

    // Saved after bob's, from what the user saw before it: both are kept.
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("save")));
    QTRY_COMPARE(textsOnDisk(m_path, 4),
                 (QStringList{QStringLiteral("my idea"), QStringLiteral("bob's <b>idea</b>")}));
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
    AppFixture::click(part<QPushButton>(dialog, QStringLiteral("showOtherVersion")));
    QTRY_VERIFY(fitsTheWindow());
}

void TestSharedNotes::conflict_showsBothVersionsAndTheNextSaveResolves()
{
    // Two colleagues saved step 2 from the same version; the file keeps both.
    {
        ProjectFile project = ProjectFile::fromJson(fileBytes(m_path));
        const StepState base = project.steps.at(1);
        project.steps.at(1) = notes::mergeStep(
            notes::savedStep(base, revisionBy(QStringLiteral("ann"), QStringLiteral("ann's"))),
            notes::savedStep(base, revisionBy(QStringLiteral("bob"), QStringLiteral("bob's"))));
        QSaveFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(project.toJson());
        QVERIFY(file.commit());
    }
    AppFixture app({1024, 768});
    openProject();
    ui::AlertDialog *dialog = openDialog(app, 2);
    QVERIFY(dialog);
    auto *notice = part<QLabel>(dialog, QStringLiteral("conflictNotice"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QString::fromUtf8(notes::kConflictNotice));
    const QString shown = input(dialog)->text();
    for (const QString &expected :
         {QStringLiteral("\u2014 Version by ann at "), QStringLiteral("ann's"),
          QStringLiteral("\u2014 Version by bob at "), QStringLiteral("bob's")})
        QVERIFY2(shown.contains(expected), qPrintable(shown));

    // The user keeps what they want.
    input(dialog)->selectAll();
    QTest::keyClicks(input(dialog), QStringLiteral("ann's and bob's"));
    AppFixture::click(part<QAbstractButton>(dialog, QStringLiteral("save")));
    QTRY_COMPARE(textsOnDisk(m_path, 2), QStringList{QStringLiteral("ann's and bob's")});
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
