// Projects through the real window: the title bar's control and its menu, new and opened
// projects, My notes copied into one, switching back and forth with the notes dialog and the
// report showing the right notes, the recent list, a gone or bad file, the window's title, the
// About box, a project asked for or dropped while a dialog is open, what a drop takes, renaming
// the project (and its file), and its file shown in its folder.
#include "support/AppFixture.h"
#include "support/Idle.h"
#include "support/SharedProjectFile.h"
#include "support/TempDataHome.h"
#include "support/UrlCatcher.h"

#include "notes/DataManager.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "screens/AboutBox.h"
#include "screens/MainScreen.h"
#include "screens/NewProjectDialog.h"
#include "screens/NotesDialog.h"
#include "screens/ProjectsMenu.h"
#include "screens/RenameProjectDialog.h"
#include "screens/ReportDocument.h"
#include "screens/ReportScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Navigator.h"
#include "ui/Notice.h"
#include "ui/RaisedButton.h"
#include "ui/TitleMenuButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <deque>

using namespace std::chrono_literals;
using notes::Projects;
using screens::NewProjectDialog;
using screens::ProjectDialogs;
using screens::RenameProjectDialog;
using screens::StepScreen;

namespace {

// Answers the menu's questions to the system's dialogs as queued, and counts them; an unexpected
// one is cancelled.
class Answers final : public ProjectDialogs {
public:
    // Answers for chooseFolder, used front first; each call consumes one, and an empty queue
    // answers with an empty QString, which the menu takes as a cancelled system dialog.
    std::deque<QString> folders;
    std::deque<QString> files;
    // Counts calls to both methods, so a test can prove that a step reused a folder instead of
    // asking again; for example, newProject expects 1 after two new-project dialogs.
    int asked = 0;
    // The folder the system dialog was asked to start from on its latest call, kept so a test can
    // check where that dialog would have opened.
    QString lastFolder;

    // Counts the call and records the start folder before taking the next queued answer, so both
    // are set even when the queue is empty.
    QString chooseFolder(QWidget *, const QString &, const QString &folder) override
    {
        ++asked;
        lastFolder = folder;
        return next(folders);
    }
    // Counts the call and takes the next queued file. The start folder is not recorded here, so
    // lastFolder only ever reflects folder choices.
    QString openFileName(QWidget *, const QString &, const QString &) override
    {
        ++asked;
        return next(files);
    }

private:
    // Takes and removes the front, so each queued answer is given once and in the order it was
    // pushed; an empty queue yields an empty string and leaves the queue as it is.
    static QString next(std::deque<QString> &queue)
    {
        if (queue.empty())
            return {};
        QString file = queue.front();
        queue.pop_front();
        return file;
    }
};

// The window takes the keyboard as a desktop hands it over when the window is clicked.
[[nodiscard]] bool activate(AppFixture &app)
{
    // Asks for activation and then waits; the result is false when the window does not become
    // active within QTest's default wait, and callers wrap it in QVERIFY.
    app.window().activateWindow();
    return QTest::qWaitForWindowActive(&app.window());
}

// A popup menu is its own top-level window, not a child of the button, so it is found among
// QApplication's top-level widgets by its object name and visibility. The loop keeps the last
// visible match. The result is null when none appears before waitFor gives up.
QMenu *openMenu(AppFixture &app)
{
    AppFixture::click(app.home()->projectsButton());
    QMenu *menu = nullptr;
    const bool shown = AppFixture::waitFor([&menu] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<QMenu *>(w);
                m && m->isVisible() && m->objectName() == u"projectsMenu")
                menu = m;
        }
        return menu != nullptr;
    });
    return shown ? menu : nullptr;
}

// Looks the action up by object name and passes a null menu through as null, so openMenu can be
// chained straight in. A null result is also how tests check that an entry is not offered, such as
// renameProject with My notes shown.
QAction *entry(QMenu *menu, const QString &name)
{
    return menu ? menu->findChild<QAction *>(name) : nullptr;
}

// Clicks the entry where the user sees it.
bool choose(QMenu *menu, const QString &name)
{
    // A missing or hidden entry gives false with nothing clicked. Otherwise it clicks the centre
    // of the entry's own geometry, so the menu's mouse handling fires it as a user's click would,
    // rather than calling trigger() directly, and then lets the resulting work settle.
    QAction *action = entry(menu, name);
    if (!action || !action->isVisible())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    AppFixture::settle();
    return true;
}

// Separators are skipped, so first() and last() name the first and last real entries, not
// dividers.
QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

// The menu takes ownership of the Answers through the unique_ptr. The raw pointer is kept for the
// test, which queues answers on it after the hand-over; it stays usable as long as the menu holds
// that object.
Answers *answer(AppFixture &app)
{
    auto answers = std::make_unique<Answers>();
    Answers *raw = answers.get();
    app.home()->projectsMenu()->setDialogs(std::move(answers));
    return raw;
}

// Saves `text` through the notes dialog of `step`, as a user does, and returns to the home page.
bool saveThroughDialog(AppFixture &app, int step, const QString &text)
{
    // Walks the user's path: open the step page, click "addNotes", wait for the alert, fill
    // "notesInput", click "save", and pop the step page. Each failure returns false so QVERIFY
    // stops the test at the failing step.
    app.home()->goToStepScreen(step);
    AppFixture::settle();
    auto *page = app.topAs<StepScreen>();
    if (!page)
        return false;
    AppFixture::click(part<ui::RaisedButton>(page, QStringLiteral("addNotes")));
    if (!AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }))
        return false;
    auto *dialog = app.topAs<ui::AlertDialog>();
    auto *input = dialog->findChild<ui::GrowingTextEdit *>(QStringLiteral("notesInput"));
    input->setText(text);
    AppFixture::click(dialog->findChild<QAbstractButton *>(QStringLiteral("save")));
    app.navigator()->pop(); // the step page
    AppFixture::settle();
    // True only with the home page back on top and all background work finished, so a caller can
    // read the saved file straight after.
    return app.top() == app.home() && support::runUntilIdle();
}

// What the notes dialog of `step` shows when opened; it is cancelled again.
QString dialogText(AppFixture &app, int step)
{
    // Same path as saveThroughDialog but closes with "cancel", so reading the notes never writes
    // them. The "<no dialog>" marker makes a failed QCOMPARE show why there is no text.
    app.home()->goToStepScreen(step);
    AppFixture::settle();
    auto *page = app.topAs<StepScreen>();
    AppFixture::click(part<ui::RaisedButton>(page, QStringLiteral("addNotes")));
    if (!AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }))
        return QStringLiteral("<no dialog>");
    auto *dialog = app.topAs<ui::AlertDialog>();
    QString text = dialog->findChild<ui::GrowingTextEdit *>(QStringLiteral("notesInput"))->text();
    AppFixture::click(dialog->findChild<QAbstractButton *>(QStringLiteral("cancel")));
    app.navigator()->pop();
    AppFixture::settle();
    return text;
}

// The six boxes of a freshly opened report, once its load has come.
QStringList reportTexts(AppFixture &app)
{
    // The report loads its notes after it opens, so runUntilIdle must finish before the boxes are
    // read; if it does not, a one-entry "<busy>" list is returned and makes any comparison fail
    // visibly.
    screens::ReportScreen::start(app.home());
    AppFixture::settle();
    QWidget *report = app.top();
    QStringList texts;
    if (!support::runUntilIdle())
        return {QStringLiteral("<busy>")};
    for (ui::GrowingTextEdit *box :
         numberedParts<ui::GrowingTextEdit>(report, QStringLiteral("notes%1"), 6))
        texts.append(box ? box->text() : QStringLiteral("<none>"));
    app.navigator()->pop();
    AppFixture::settle();
    return texts;
}

// Builds the six report texts with only one step filled, steps counted from 1; for example six(2,
// "x") gives "", "x", "", "", "", "". A step outside 1 to 6 indexes out of range.
QStringList six(int step, const QString &text)
{
    QStringList list(6, QString());
    list[step - 1] = text;
    return list;
}

// The new-project dialog on top, once it shows; null when none comes.
NewProjectDialog *newProjectDialog(AppFixture &app)
{
    // Waits for the dialog to be the top page and returns null on timeout, so callers can QVERIFY
    // the pointer.
    if (!AppFixture::waitFor([&] { return app.topAs<NewProjectDialog>() != nullptr; }))
        return nullptr;
    return app.topAs<NewProjectDialog>();
}

// Its folder set to `folder` as a user does, through "Choose…" and the system's dialog.
bool chooseFolder(NewProjectDialog *dialog, Answers *answers, const QString &folder)
{
    // The answer is queued before the click because the dialog asks for a folder during the click.
    // Success means the label shows the folder in native form, so a path with forward slashes
    // shows with backslashes on Windows.
    answers->folders.push_back(folder);
    AppFixture::click(dialog->chooseButton());
    return dialog->findChild<QLabel *>(QStringLiteral("projectFolder"))->text() ==
           QDir::toNativeSeparators(folder);
}

// "New project…" from the menu, its folder chosen: the dialog, once it is ready for a name.
NewProjectDialog *askForNewProject(AppFixture &app, Answers *answers, const QString &folder)
{
    // Any failed step gives null: the entry not being shown, no dialog appearing, or the folder
    // label not updating.
    if (!choose(openMenu(app), QStringLiteral("newProject")))
        return nullptr;
    NewProjectDialog *dialog = newProjectDialog(app);
    return dialog && chooseFolder(dialog, answers, folder) ? dialog : nullptr;
}

// Uses isVisibleTo(dialog) so the label's own state counts regardless of whether the dialog's
// window is on screen. A hidden note reads as an empty string, which tests compare against
// QString().
QString noteOf(const ui::FormAlert *dialog)
{
    return dialog->noteLabel()->isVisibleTo(dialog) ? dialog->noteLabel()->text() : QString();
}

// Same rule as noteOf for the problem label: empty means no problem is shown.
QString problemOf(const ui::FormAlert *dialog)
{
    return dialog->problemLabel()->isVisibleTo(dialog) ? dialog->problemLabel()->text() : QString();
}

// Returns an empty string when there is no notice or it is hidden, so tests can wait for an exact
// text.
QString visibleNotice(AppFixture &app)
{
    const ui::Notice *notice = app.navigator()->notice();
    // As read: without the zero-width spaces that only mark where a path may wrap.
    return notice && notice->isVisible() ? notice->text().remove(QChar(0x200B)) : QString();
}

// Drags `urls` over the window as a file manager does; with `drop`, lets go of them there.
// Whether the window took the drag.
bool dragOntoWindow(AppFixture &app, const QList<QUrl> &urls, bool drop)
{
    // With no URLs the drag carries plain text only, which covers the case of a drag that holds no
    // file at all.
    QMimeData data;
    if (urls.isEmpty())
        data.setText(QStringLiteral("Clinic intake.voq"));
    else
        data.setUrls(urls);
    // Both events are delivered synchronously to the window at its centre, and whether the enter
    // event was accepted is the window's answer to the drag.
    const QPoint at = app.window().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&app.window(), &enter);
    // The drop is sent even when the enter was refused, so a test can prove that a refused drag
    // also does nothing when let go.
    if (drop) {
        QDropEvent letGo(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&app.window(), &letGo);
        AppFixture::settle();
    }
    return enter.isAccepted();
}

// Returns null when the menu does not offer renaming (no project open) or when the dialog is not
// the top page after the click.
RenameProjectDialog *openRenameDialog(AppFixture &app)
{
    if (!choose(openMenu(app), QStringLiteral("renameProject")))
        return nullptr;
    return app.topAs<RenameProjectDialog>();
}

// Types `name` over the selected one in the rename dialog, then presses Enter; or, to rename
// the file too, ticks its box and clicks "Rename".
bool renameThroughDialog(AppFixture &app, const QString &name, bool renameFile)
{
    // The dialog opens with the current name selected, so the typed keys replace it rather than
    // append to it.
    RenameProjectDialog *dialog = openRenameDialog(app);
    if (!dialog)
        return false;
    QTest::keyClicks(dialog->nameInput(), name);
    if (renameFile) {
        QCheckBox *box = dialog->renameFileBox();
        // On the box itself, at the start of the row the check box spans.
        AppFixture::click(box, QPoint(box->height() / 2, box->height() / 2));
        if (!box->isChecked())
            return false;
        AppFixture::click(dialog->findChild<QAbstractButton *>(QStringLiteral("rename")));
    } else {
        QTest::keyClick(dialog->nameInput(), Qt::Key_Return);
        AppFixture::settle();
    }
    // True whenever the rename dialog has left the top, including when an alert has replaced it;
    // the taken-name test relies on that.
    return app.topAs<RenameProjectDialog>() == nullptr;
}

// Reads the name stored in the file itself, not the app's view of it. A parse error becomes
// "<reason>" so that a failed comparison shows why the file could not be read.
QString nameInFile(const QString &path)
{
    try {
        return notes::ProjectFile::fromJson(sharedproject::fileBytes(path)).name;
    } catch (const notes::ProjectFileError &error) {
        return u"<" + error.reason() + u'>';
    }
}

} // namespace

class TestProjectsMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row, so every case starts with an empty
    // temporary data home and none sees another's files or settings.
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
    }
    // Dropping the home after each case removes what that case wrote.
    void cleanup() { m_home.reset(); }

    void control_showsTheOpenProjectAndTheTitleNamesIt();
    void newProject_opensEmptyAndMyNotesStayAsTheyWere();
    void newProjectDialog_showsTheFileAsTheNameIsTyped_data();
    void newProjectDialog_showsTheFileAsTheNameIsTyped();
    void newProjectDialog_neverWritesOverAFile();
    void saveMyNotesAsProject_copiesThemAndSwitchingShowsEachOwnNotes();
    void openProject_andTheRecentList();
    void goneProject_isShownAsGoneAndCanBeRemoved();
    void badFile_alertNamesFileAndReasonAndTheProjectStays_data();
    void badFile_alertNamesFileAndReasonAndTheProjectStays();
    void start_reopensTheLastProject_orSaysWhyNot();
    void readOnlyProject_saysSo();
    void linkInTheProjectsFolder_isNamedInANotice();
    void conflictCopies_mergedSaySoInANotice_data();
    void conflictCopies_mergedSaySoInANotice();
    void about_namesVersionLicenceAndQt();
    void report_headerAndFileNameCarryTheProject();
    void requestWhileADialogIsOpen_waitsForIt_data();
    void requestWhileADialogIsOpen_waitsForIt();
    void drop_takesOneProjectFileOnly_data();
    void drop_takesOneProjectFileOnly();
    void rename_showsInTheTitleBarTheWindowAndTheFile();
    void rename_alsoTheFile_unlessThatNameIsTaken();
    void rename_byAColleague_arrivesAndStays();
    void showProjectFile_opensItsFolder();

private:
    // Joins a relative name under the temporary home; a name with a slash, such as "team/b.voq",
    // lands in a subfolder that the caller must create first.
    QString path(const QString &name) const { return QDir(m_home->path()).filePath(name); }
    std::unique_ptr<TempDataHome> m_home;
};

void TestProjectsMenu::control_showsTheOpenProjectAndTheTitleNamesIt()
{
    AppFixture app({1280, 800});
    ui::TitleMenuButton *control = app.home()->projectsButton();
    QCOMPARE(control->choice(), QStringLiteral("My notes"));
    QCOMPARE(control->toolTip(), QStringLiteral("Project: My notes"));
    QCOMPARE(control->accessibleName(), QStringLiteral("Project: My notes"));
    // The mask tests only the Tab bit, so a policy that also takes click focus still passes.
    QCOMPARE(control->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // At the trailing edge of the title bar, inside it, on the home page whose title stays.
    const QRect bar = app.home()->titleBar()->geometry();
    // The control's geometry is mapped into the home page's coordinates so it can be compared with
    // the title bar's geometry in the same space.
    const QRect at = geometryIn(control, app.home());
    QVERIFY(bar.contains(at));
    // The control may sit at most 8 pixels in from the bar's right edge; the message prints the
    // actual gap when it fails.
    QVERIFY2(bar.right() - at.right() <= 8, qPrintable(QString::number(bar.right() - at.right())));
    QVERIFY(at.left() > geometryIn(app.home()->titleLabel(), app.home()).left());
    QCOMPARE(app.home()->title(), QStringLiteral("VOQ App"));
    QCOMPARE(app.window().windowTitle(), QStringLiteral("VOQ Guide"));

    // create both makes the file and opens it as the current project; an empty string means
    // success, and the control shows its name after the event loop settles.
    QCOMPARE(Projects::instance()->create(path(QStringLiteral("c.voq")),
                                          QStringLiteral("Clinic intake")),
             QString());
    AppFixture::settle();
    QCOMPARE(control->choice(), QStringLiteral("Clinic intake"));
    QCOMPARE(control->accessibleName(), QStringLiteral("Project: Clinic intake"));
    QCOMPARE(app.window().windowTitle(), QString::fromUtf8("Clinic intake \u2013 VOQ Guide"));
    app.home()->goToStepScreen(4);
    AppFixture::settle();
    // On a step page the step's title comes first, then the project, then the app, joined with en
    // dashes.
    QCOMPARE(app.window().windowTitle(),
             QString::fromUtf8("Ideate \u2013 Clinic intake \u2013 VOQ Guide"));
    app.navigator()->pop();
    AppFixture::settle();
    Projects::instance()->showMyNotes();
    app.home()->goToStepScreen(4);
    AppFixture::settle();
    // With My notes shown the project part is dropped from the title entirely.
    QCOMPARE(app.window().windowTitle(), QString::fromUtf8("Ideate \u2013 VOQ Guide"));
    app.navigator()->pop();

    // On a narrow phone a long name gives way: the title stays whole, the control stays on the
    // bar, and the whole name is in its tooltip.
    const QString longName = QStringLiteral("Community health workers and the clinic intake");
    // The long name is opened first and the window is then narrowed to a phone width of 360, so
    // the layout has to give way under the control.
    QCOMPARE(Projects::instance()->create(path(QStringLiteral("l.voq")), longName), QString());
    app.resize({360, 640});
    const QRect title = geometryIn(app.home()->titleLabel(), app.home());
    const QRect narrow = geometryIn(control, app.home());
    QVERIFY(narrow.right() < 360);
    // The control must start after the full rendered width of the home title, so the title is
    // never covered; the name may be elided, which is why the tooltip is checked next for the
    // whole name.
    QVERIFY(narrow.left() >
            title.left() + app.home()->titleLabel()->fontMetrics().horizontalAdvance(
                               QStringLiteral("VOQ App")));
    QCOMPARE(control->toolTip(), u"Project: " + longName);
}

void TestProjectsMenu::newProject_opensEmptyAndMyNotesStayAsTheyWere()
{
    AppFixture app({1280, 800});
    QVERIFY(activate(app));
    QVERIFY(saveThroughDialog(app, 4, QStringLiteral("my own ideas")));
    // A snapshot of My notes' stored bytes, with a marker when there is no file, so the end of the
    // test can prove the new project never touched them.
    const QByteArray myNotes = m_home->storeFileBytes().value_or("<none>");

    Answers *answers = answer(app);
    QMenu *menu = openMenu(app);
    QVERIFY(menu);
    QCOMPARE(entry(menu, QStringLiteral("newProject"))->text(),
             QString::fromUtf8("New project\u2026"));
    QVERIFY(choose(menu, QStringLiteral("newProject")));
    NewProjectDialog *dialog = newProjectDialog(app);
    QVERIFY(dialog);
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("New project"));
    QCOMPARE(dialog->acceptAction()->text(), QStringLiteral("Create"));
    // The name is where the typing goes; nothing to create before there is one.
    QCOMPARE(QApplication::focusWidget(), dialog->nameField());
    QVERIFY(!dialog->acceptAction()->isEnabled());
    QCOMPARE(noteOf(dialog), QStringLiteral("Type a name for the project."));
    // The system's folder dialog starts from the folder shown.
    QVERIFY(chooseFolder(dialog, answers, m_home->path()));
    // With nothing open, Documents, or the home folder where there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Nothing is open yet, so the system dialog starts from Documents when that folder exists and
    // from the home folder otherwise.
    QCOMPARE(answers->lastFolder, QFileInfo(documents).isDir() ? documents : QDir::homePath());
    // Focus moves to the choose button after the folder is picked.
    QCOMPARE(QApplication::focusWidget(), dialog->chooseButton());

    // ':' and '?' are each replaced with '_', so "Clinic: intake?" becomes the file "Clinic_
    // intake_.voq"; the note's second line quotes the characters that were replaced.
    QTest::keyClicks(dialog->nameField(), QStringLiteral("Clinic: intake?"));
    // The file it makes is the name made safe for every system, and said so.
    QVERIFY2(noteOf(dialog).startsWith(u"File: Clinic_ intake_.voq\n"), qPrintable(noteOf(dialog)));
    QVERIFY2(noteOf(dialog).contains(QString::fromUtf8("\u201C:\u201D \u201C?\u201D")),
             qPrintable(noteOf(dialog)));
    QCOMPARE(problemOf(dialog), QString());
    QVERIFY(dialog->acceptAction()->isEnabled());
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    AppFixture::settle();
    QCOMPARE(app.top(), app.home());
    // The control shows the name exactly as typed, not the file's safe name.
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Clinic: intake?"));
    QVERIFY(QFile::exists(path(QStringLiteral("Clinic_ intake_.voq"))));
    // A new project opens empty: no note in the step dialog and six blank report boxes.
    QCOMPARE(dialogText(app, 4), QString());
    QCOMPARE(reportTexts(app), QStringList(6, QString()));

    QVERIFY(saveThroughDialog(app, 4, QStringLiteral("clinic ideas")));
    QCOMPARE(notes::ProjectStore::open(path(QStringLiteral("Clinic_ intake_.voq")))->text(4),
             QStringLiteral("clinic ideas"));
    QCOMPARE(m_home->storeFileBytes().value_or("<none>"), myNotes);

    // Ctrl+N asks again, beside the project in use; Esc makes nothing.
    QTest::keyClick(&app.window(), Qt::Key_N, Qt::ControlModifier);
    dialog = newProjectDialog(app);
    QVERIFY(dialog);
    QCOMPARE(dialog->folder(), m_home->path());
    QTest::keyClicks(dialog->nameField(), QStringLiteral("Other"));
    // Escape in the name field closes the dialog, so nothing is created and the current project
    // stays.
    QTest::keyClick(dialog->nameField(), Qt::Key_Escape);
    AppFixture::settle();
    QCOMPARE(app.top(), app.home());
    QVERIFY(!QFile::exists(path(QStringLiteral("Other.voq"))));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Clinic: intake?"));
    QCOMPARE(answers->asked, 1);
}

void TestProjectsMenu::newProjectDialog_showsTheFileAsTheNameIsTyped_data()
{
    QTest::addColumn<QString>("typed");
    // "note" is the note's first line; "explained" is a piece of the second line, or empty when
    // the note has only one line.
    QTest::addColumn<QString>("note"); // its first line, and what the second line holds
    QTest::addColumn<QString>("explained");
    // A plain name maps to itself plus the suffix, with no explanation line.
    QTest::newRow("plain") << QStringLiteral("Clinic intake")
                           << QStringLiteral("File: Clinic intake.voq") << QString();
    // Surrounding spaces are trimmed from the name before the file name is made.
    QTest::newRow("spaces around")
        << QStringLiteral("  Intake  ") << QStringLiteral("File: Intake.voq") << QString();
    QTest::newRow("a slash") << QStringLiteral("Q1/Q2") << QStringLiteral("File: Q1_Q2.voq")
                             << QString::fromUtf8("cannot hold \u201C/\u201D, so it is");
    QTest::newRow("Windows' characters")
        << QStringLiteral("a<b>c|d*e\\f\"g") << QStringLiteral("File: a_b_c_d_e_f_g.voq")
        << QString::fromUtf8("\u201C<\u201D \u201C>\u201D \u201C|\u201D \u201C*\u201D "
                             "\u201C\\\u201D \u201C\"\u201D, so they are");
    // A device name gets a '_' appended rather than being replaced, so "con" gives "con_.voq".
    QTest::newRow("a device name") << QStringLiteral("con") << QStringLiteral("File: con_.voq")
                                   << QStringLiteral("every system accepts it");
    // Trailing dots are dropped, so "Later..." gives "Later.voq".
    QTest::newRow("trailing dots")
        << QStringLiteral("Later...") << QStringLiteral("File: Later.voq")
        << QStringLiteral("every system accepts it");
    // A name of spaces only counts as no name, so the prompt is shown instead of a file.
    QTest::newRow("only spaces") << QStringLiteral("   ")
                                 << QStringLiteral("Type a name for the project.") << QString();
}

void TestProjectsMenu::newProjectDialog_showsTheFileAsTheNameIsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(QString, explained);
    AppFixture app({1280, 800});
    QVERIFY(activate(app));
    Answers *answers = answer(app);
    NewProjectDialog *dialog = askForNewProject(app, answers, m_home->path());
    QVERIFY(dialog);
    QTest::keyClicks(dialog->nameField(), typed);
    const QStringList lines = noteOf(dialog).split(u'\n');
    QCOMPARE(lines.first(), note);
    if (explained.isEmpty())
        QCOMPARE(lines.size(), 1);
    else
        QVERIFY2(lines.size() == 2 && lines.at(1).contains(explained), qPrintable(noteOf(dialog)));
    // Create is enabled exactly when the trimmed name is not empty.
    const bool named = !typed.trimmed().isEmpty();
    QCOMPARE(dialog->acceptAction()->isEnabled(), named);
    // Enter makes what the note names, and nothing when there is no name.
    QTest::keyClick(dialog->nameField(), Qt::Key_Enter, Qt::KeypadModifier);
    AppFixture::settle();
    if (!named) {
        // With no name, Enter leaves the dialog on top and no project file appears.
        QCOMPARE(app.top(), dialog);
        QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("*.voq")}), QStringList());
        return;
    }
    QCOMPARE(app.top(), app.home());
    // The file name is the note with its "File: " prefix cut off; for example "File: Q1_Q2.voq"
    // gives "Q1_Q2.voq".
    QVERIFY(QFile::exists(path(note.mid(QStringLiteral("File: ").size()))));
    // The project's name is the trimmed text, so "  Intake  " is shown as "Intake".
    QCOMPARE(app.home()->projectsButton()->choice(), typed.trimmed());
}

void TestProjectsMenu::newProjectDialog_neverWritesOverAFile()
{
    // The file is written before the app starts, as another program's file of that name.
    const QString taken = path(QStringLiteral("Alpha.voq"));
    {
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone's file");
    }
    AppFixture app({1280, 800});
    QVERIFY(activate(app));
    Answers *answers = answer(app);
    NewProjectDialog *dialog = askForNewProject(app, answers, m_home->path());
    QVERIFY(dialog);
    QTest::keyClicks(dialog->nameField(), QStringLiteral("Alpha"));
    QCOMPARE(noteOf(dialog), QStringLiteral("File: Alpha.voq"));
    QCOMPARE(problemOf(dialog),
             QString::fromUtf8("A file named \u201CAlpha.voq\u201D is already in this folder. "
                               "Choose another name or folder."));
    // A name whose file exists disables Create, and Return does not get past that check either.
    QVERIFY(!dialog->acceptAction()->isEnabled());
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    AppFixture::settle();
    QCOMPARE(app.top(), dialog);

    // Another name frees it; a file of that name arriving before the press holds it back again.
    QTest::keyClicks(dialog->nameField(), QStringLiteral(" 2"));
    QCOMPARE(problemOf(dialog), QString());
    QVERIFY(dialog->acceptAction()->isEnabled());
    {
        // The file appears after the check that enabled Create, as if a sync had just delivered
        // it.
        QFile file(path(QStringLiteral("Alpha 2.voq")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a colleague's, just synced");
    }
    // The press checks again and refuses, so an enabled button alone never leads to an overwrite.
    AppFixture::click(dialog->acceptAction());
    QCOMPARE(app.top(), dialog);
    QVERIFY(problemOf(dialog).contains(QString::fromUtf8("\u201CAlpha 2.voq\u201D is already")));
    QVERIFY(!dialog->acceptAction()->isEnabled());

    // A folder that is gone is said so too.
    QVERIFY(chooseFolder(dialog, answers, path(QStringLiteral("gone"))));
    QCOMPARE(problemOf(dialog), QStringLiteral("This folder does not exist. Choose another one."));
    // Cancelled from its button: nothing made, nothing changed.
    AppFixture::click(dialog->cancelAction());
    QCOMPARE(app.top(), app.home());
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
    QFile file(taken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("someone's file"));
    // entryList sorts by name, and a space sorts before '.', so "Alpha 2.voq" comes before
    // "Alpha.voq"; both files are still the ones written by the test.
    QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("*.voq")}),
             (QStringList{QStringLiteral("Alpha 2.voq"), QStringLiteral("Alpha.voq")}));
}

void TestProjectsMenu::saveMyNotesAsProject_copiesThemAndSwitchingShowsEachOwnNotes()
{
    AppFixture app({1280, 800});
    QVERIFY(activate(app));
    // Step 2 is written into My notes first, so there is something to copy.
    QVERIFY(saveThroughDialog(app, 2, QStringLiteral("the problem, as I see it")));
    Answers *answers = answer(app);
    QVERIFY(choose(openMenu(app), QStringLiteral("saveMyNotesAsProject")));
    NewProjectDialog *dialog = newProjectDialog(app);
    QVERIFY(dialog);
    // The same dialog class serves this entry, with its own title and a "Save" action.
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Save my notes as a project"));
    QCOMPARE(dialog->acceptAction()->text(), QStringLiteral("Save"));
    QVERIFY(chooseFolder(dialog, answers, m_home->path()));
    QTest::keyClicks(dialog->nameField(), QStringLiteral("Shared"));
    AppFixture::click(dialog->acceptAction());
    // The switch to the new project happens after the copy, so the test waits for the control to
    // change instead of checking right away.
    QVERIFY(
        AppFixture::waitFor([&] { return app.home()->projectsButton()->choice() == u"Shared"; }));
    QVERIFY(QFile::exists(path(QStringLiteral("Shared.voq"))));
    // The copy carries My notes' step 2 into the new project.
    QCOMPARE(reportTexts(app), six(2, QStringLiteral("the problem, as I see it")));

    // A save in the project changes only the project: My notes still shows the old text
    // afterwards.
    QVERIFY(saveThroughDialog(app, 2, QStringLiteral("the team's problem")));
    QCOMPARE(dialogText(app, 2), QStringLiteral("the team's problem"));

    QVERIFY(choose(openMenu(app), QStringLiteral("myNotes")));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
    QCOMPARE(dialogText(app, 2), QStringLiteral("the problem, as I see it"));
    QCOMPARE(reportTexts(app), six(2, QStringLiteral("the problem, as I see it")));

    // recent1 is the most recent project, here the one just made, so this switches back to it.
    QVERIFY(choose(openMenu(app), QStringLiteral("recent1")));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Shared"));
    QCOMPARE(reportTexts(app), six(2, QStringLiteral("the team's problem")));
}

void TestProjectsMenu::openProject_andTheRecentList()
{
    // The projects are made on disk before the app starts, so the recent list is empty at first.
    notes::ProjectStore::create(path(QStringLiteral("a.voq")), QStringLiteral("Alpha"),
                                {QStringLiteral("alpha one")});
    QVERIFY(QDir().mkpath(path(QStringLiteral("team"))));
    notes::ProjectStore::create(path(QStringLiteral("team/b.voq")), QStringLiteral("Beta"),
                                {QStringLiteral("beta one")});
    AppFixture app({1280, 800});
    // Two files are queued, to be used in order by the menu entry and then by Ctrl+O.
    Answers *answers = answer(app);
    answers->files.push_back(path(QStringLiteral("a.voq")));
    answers->files.push_back(path(QStringLiteral("team/b.voq")));
    QMenu *menu = openMenu(app);
    // With no recent projects there is no recent1 entry, and My notes is the ticked entry.
    QVERIFY(!entry(menu, QStringLiteral("recent1")));
    QVERIFY(entry(menu, QStringLiteral("myNotes"))->isChecked());
    QVERIFY(choose(menu, QStringLiteral("openProject")));
    QCOMPARE(dialogText(app, 1), QStringLiteral("alpha one"));
    // Ctrl+O takes the second queued file, from the team subfolder.
    QTest::keyClick(&app.window(), Qt::Key_O, Qt::ControlModifier);
    AppFixture::settle();
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Beta"));

    menu = openMenu(app);
    QVERIFY(menu);
    // Most recent first, each with its folder; the open one ticked.
    const QString sep = QString::fromUtf8(" \u2014 ");
    // Each recent entry reads name, em dash, then the folder in native form; the most recent,
    // Beta, is first.
    QCOMPARE(entry(menu, QStringLiteral("recent1"))->text(),
             u"Beta" + sep + QDir::toNativeSeparators(path(QStringLiteral("team"))));
    QCOMPARE(entry(menu, QStringLiteral("recent2"))->text(),
             u"Alpha" + sep + QDir::toNativeSeparators(m_home->path()));
    QVERIFY(entry(menu, QStringLiteral("recent1"))->isChecked());
    QVERIFY(!entry(menu, QStringLiteral("myNotes"))->isChecked());
    const QStringList texts = entryTexts(menu);
    QCOMPARE(texts.first(), QString::fromUtf8("New project\u2026"));
    QCOMPARE(texts.last(), QStringLiteral("About VOQ Guide"));
    // Choosing recent2 switches to Alpha and loads its own step 1.
    QVERIFY(choose(menu, QStringLiteral("recent2")));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Alpha"));
    QCOMPARE(reportTexts(app), six(1, QStringLiteral("alpha one")));

#if !defined(Q_OS_WIN)
    // A folder under the home folder reads as a path bar shows it.
    const QString underHome = QDir::homePath() + u"/Team notes";
    QVERIFY(QDir().mkpath(underHome));
    QCOMPARE(Projects::instance()->create(underHome + u"/Gamma.voq", QStringLiteral("Gamma")),
             QString());
    AppFixture::settle();
    menu = openMenu(app);
    QVERIFY(menu);
    QCOMPARE(entry(menu, QStringLiteral("recent1"))->text(), u"Gamma" + sep + u"~/Team notes");
    // The menu is closed so no popup is left open at the end of the test.
    menu->close();
#endif
}

void TestProjectsMenu::goneProject_isShownAsGoneAndCanBeRemoved()
{
    // Both projects are opened before the app starts, so b is recent1 and a recent2; then My notes
    // is shown and a's file is removed.
    notes::ProjectStore::create(path(QStringLiteral("a.voq")), QStringLiteral("Alpha"));
    notes::ProjectStore::create(path(QStringLiteral("b.voq")), QStringLiteral("Beta"));
    QCOMPARE(Projects::instance()->open(path(QStringLiteral("a.voq"))), QString());
    QCOMPARE(Projects::instance()->open(path(QStringLiteral("b.voq"))), QString());
    Projects::instance()->showMyNotes();
    QVERIFY(QFile::remove(path(QStringLiteral("a.voq"))));

    AppFixture app({1280, 800});
    QMenu *menu = openMenu(app);
    QAction *gone = entry(menu, QStringLiteral("recent2"));
    QVERIFY(gone);
    QVERIFY2(gone->text().startsWith(u"Alpha (not found)"), qPrintable(gone->text()));
    // A project whose file is gone gets a submenu instead of opening.
    QVERIFY(gone->menu());
    // The submenu says where it was, and takes it off the list.
    QVERIFY(choose(menu, QStringLiteral("recent2")));
    QMenu *sub = gone->menu();
    QVERIFY(AppFixture::waitFor([sub] { return sub->isVisible(); }));
    // The submenu's first entry is the file's old path in native form.
    QCOMPARE(sub->actions().first()->text(),
             QDir::toNativeSeparators(path(QStringLiteral("a.voq"))));
    QVERIFY(choose(sub, QStringLiteral("removeFromList")));
    // Removing it leaves only Beta in the list, and My notes stays shown.
    QCOMPARE(Projects::instance()->recent().size(), 1);
    QCOMPARE(Projects::instance()->recent().first().name, QStringLiteral("Beta"));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
}

void TestProjectsMenu::badFile_alertNamesFileAndReasonAndTheProjectStays_data()
{
    // What lies at the file's place: its bytes, or "<folder>", or null for nothing; what the
    // alert says of it, and the technical reason under Details (none when the words say it all).
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("details");
    QTest::newRow("not JSON") << QByteArray("%PDF-1.4")
                              << QStringLiteral("is not a VOQ Guide project")
                              << QStringLiteral("not a JSON object: expected { at byte 0");
    QTest::newRow("another program's JSON")
        << QByteArray("{\"voq.STEP_1\":\"x\"}") << QStringLiteral("is not a VOQ Guide project")
        << QStringLiteral("a JSON object without the member \"format\"");
    QTest::newRow("another format")
        << QByteArray(R"({"format":"voq-report","version":1,"name":"N"})")
        << QStringLiteral("is not a VOQ Guide project")
        << QStringLiteral("\"format\" is \"voq-report\", not \"voq-project\"");
    QTest::newRow("newer") << QByteArray(R"({"format":"voq-project","version":2,"name":"N"})")
                           << QStringLiteral("was made by a newer version of VOQ Guide; update "
                                             "VOQ Guide to open it")
                           << QStringLiteral("project format 2; this version reads format 1");
    QTest::newRow("damaged") << QByteArray(R"({"format":"voq-project","version":1})")
                             << QStringLiteral("is a VOQ Guide project, but it is damaged")
                             << QStringLiteral("the project has no name");
    QTest::newRow("a folder") << QByteArray("<folder>")
                              << QStringLiteral("cannot be read: it is a folder")
                              << QStringLiteral("it is a folder");
    QTest::newRow("no permission")
        << QByteArray("<unreadable>") << QStringLiteral("cannot be read: permission denied")
        << QStringLiteral("Permission denied");
    // A missing file has no details, so the alert must not offer a Details toggle.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("does not exist") << QString();
}

void TestProjectsMenu::badFile_alertNamesFileAndReasonAndTheProjectStays()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, summary);
    QFETCH(QString, details);
    // A good project with a step 1 note is opened first so the test can prove it stays open after
    // the failure.
    notes::ProjectStore::create(path(QStringLiteral("good.voq")), QStringLiteral("Good"),
                                {QStringLiteral("kept")});
    const QString bad = path(QStringLiteral("bad.voq"));
    if (bytes == "<folder>") {
        QVERIFY(QDir().mkpath(bad));
    } else if (!bytes.isNull()) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker bytes are written first; then all permissions but the owner's write bit are
    // removed. If the file can still be read, as it can for a superuser, the row is skipped.
    if (bytes == "<unreadable>") {
        QVERIFY(QFile::setPermissions(bad, QFile::WriteOwner));
        if (QFile file(bad); file.open(QIODevice::ReadOnly))
            QSKIP("this user reads every file (root)");
    }
    AppFixture app({1280, 800});
    QVERIFY(activate(app));
    QCOMPARE(Projects::instance()->open(path(QStringLiteral("good.voq"))), QString());
    Answers *answers = answer(app);
    answers->files.push_back(bad);
    QVERIFY(choose(openMenu(app), QStringLiteral("openProject")));
    auto *alert = app.topAs<ui::AlertDialog>();
    QVERIFY(alert);
    QCOMPARE(alert->titleLabel()->text(), QStringLiteral("The project could not be opened"));
    const QString message = shownText(alert->findChild<QLabel *>(QStringLiteral("message")));
    // The message quotes the native path in curly quotes, then the row's summary and a full stop.
    QCOMPARE(message,
             QString(u'\u201C' + QDir::toNativeSeparators(bad) + u"\u201D " + summary + u'.'));
    // The focus starts on OK.
    QCOMPARE(QApplication::focusWidget(),
             alert->findChild<QAbstractButton *>(QStringLiteral("ok")));
    // The technical reason waits under Details, as plain text to select and copy.
    auto *toggle = alert->findChild<QAbstractButton *>(QStringLiteral("detailsToggle"));
    // An empty details cell means the alert has no toggle at all, not a hidden one.
    if (details.isEmpty()) {
        QVERIFY(!toggle);
    } else {
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), QStringLiteral("Details"));
        auto *shown = alert->findChild<QLabel *>(QStringLiteral("details"));
        QVERIFY(shown);
        QVERIFY(!shown->isVisible());
        AppFixture::click(toggle);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), details);
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        QVERIFY(shown->textInteractionFlags() & Qt::TextSelectableByMouse);
        // QTRY_VERIFY waits for the relayout after the toggle, until the shown details fit inside
        // the alert's box.
        QTRY_VERIFY(alert->box()->rect().contains(geometryIn(shown, alert->box())));
        AppFixture::click(toggle);
        QVERIFY(!shown->isVisible());
    }
    // Enter from anywhere in the alert but another action takes OK.
    alert->box()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(alert->box(), Qt::Key_Return);
    AppFixture::settle();
    QCOMPARE(app.top(), app.home());
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Good"));
    QCOMPARE(dialogText(app, 1), QStringLiteral("kept"));
    QFile file(bad);
    // An unreadable file cannot be read back, so its size is compared instead: the length of the
    // marker that was written.
    if (bytes == "<unreadable>") {
        QCOMPARE(file.size(), qint64(bytes.size()));
    } else if (bytes == "<folder>") {
        QVERIFY(QFileInfo(bad).isDir());
    } else if (!bytes.isNull()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    } else {
        // Opening a missing file must not have created it.
        QVERIFY(!file.exists());
    }
}

void TestProjectsMenu::start_reopensTheLastProject_orSaysWhyNot()
{
    const QString file = path(QStringLiteral("Clinic intake.voq"));
    notes::ProjectStore::create(file, QStringLiteral("Clinic intake"),
                                {{}, {}, {}, QStringLiteral("ideas")});
    QCOMPARE(Projects::instance()->open(file), QString());
    // The app's in-memory state is reset so the next start has to find the last project from what
    // was stored, not from memory.
    Projects::instance()->resetForTesting();
    {
        // The first app lives in its own scope, so it is gone before the second one starts.
        AppFixture app({1280, 800});
        app.window().openAtStart();
        AppFixture::settle();
        QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Clinic intake"));
        QCOMPARE(dialogText(app, 4), QStringLiteral("ideas"));
    }
    // The share went offline, or the file was moved: My notes, and a notice naming both.
    QVERIFY(QFile::rename(file, path(QStringLiteral("elsewhere.voq"))));
    AppFixture app({1280, 800});
    app.window().openAtStart();
    AppFixture::settle();
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
    const QString notice = visibleNotice(app);
    // The notice names the missing path in native form and says My notes are shown instead.
    QCOMPARE(notice, QString(u'\u201C' + QDir::toNativeSeparators(file) +
                             u"\u201D does not exist. My notes are shown."));
    QCOMPARE(dialogText(app, 4), QString());
    // No project is open after the failed reopen.
    QVERIFY(!Projects::instance()->openProject());
}

void TestProjectsMenu::readOnlyProject_saysSo()
{
    // A file operation object whose replaceableReason gives a reason for every path, so every
    // write the project attempts is refused with "read-only".
    class ReadOnly final : public platform::StoreFileOperations {
    public:
        QString replaceableReason(const QString &) override
        {
            return QStringLiteral("its folder is read-only");
        }
    };
    const QString file = path(QStringLiteral("Shared.voq"));
    notes::ProjectStore::create(file, QStringLiteral("Shared"), {QStringLiteral("theirs")});
    AppFixture app({1280, 800});
    // The factory is set after the app is built but before the file is opened, so the opened
    // project uses it.
    Projects::instance()->setFileOperationsFactoryForTesting(
        [] { return std::make_unique<ReadOnly>(); });
    app.window().openProjectFile(file);
    AppFixture::settle();
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Shared"));
    QVERIFY2(visibleNotice(app).contains(QStringLiteral("read-only")),
             qPrintable(visibleNotice(app)));
    QCOMPARE(dialogText(app, 1), QStringLiteral("theirs"));
    // A save is refused and said so; the file stays as it was.
    QVERIFY(saveThroughDialog(app, 1, QStringLiteral("mine")));
    // The refusal is reported through a notice after the save, so the test waits for it, then
    // checks the file on disk still holds the other text.
    QVERIFY(
        AppFixture::waitFor([&] { return visibleNotice(app).contains(u"could not be saved"); }));
    QCOMPARE(notes::ProjectStore::open(file)->text(1), QStringLiteral("theirs"));
}

// A link a colleague's sync service delivered, named like a conflict copy of the project.
void TestProjectsMenu::linkInTheProjectsFolder_isNamedInANotice()
{
#if !defined(Q_OS_UNIX)
    QSKIP("QFile::link makes a shortcut, not a link, on Windows");
#else
    const QString file = path(QStringLiteral("Shared.voq"));
    notes::ProjectStore::create(file, QStringLiteral("Shared"), {QStringLiteral("ours")});
    // A link whose name matches the conflict-copy pattern; its target "anywhere" is never created,
    // so the link dangles.
    const QString link = path(QStringLiteral("Shared.sync-conflict-20261217-101500-ABCDEF7.voq"));
    QVERIFY(QFile::link(path(QStringLiteral("anywhere")), link));
    AppFixture app({1280, 800});
    app.window().openProjectFile(file);
    // The notice must name the link and say it was left alone; the project still opens with its
    // own note.
    QVERIFY(AppFixture::waitFor([&] {
        return visibleNotice(app).contains(QDir::toNativeSeparators(link)) &&
               visibleNotice(app).contains(u"left alone");
    }));
    QCOMPARE(dialogText(app, 1), QStringLiteral("ours"));
    // The link is still there and still a link after the project was opened.
    QVERIFY(QFileInfo(link).isSymLink());
#endif
}

void TestProjectsMenu::conflictCopies_mergedSaySoInANotice_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("notice");
    // The notice uses the singular for one copy and the plural for two.
    QTest::newRow("one") << 1 << "Merged 1 copy left by the sync service; it is in .voq-merged";
    QTest::newRow("two") << 2
                         << "Merged 2 copies left by the sync service; they are in .voq-merged";
}

// A sync service left copies of the project beside it: they are merged in and put away, and
// the user hears how many and where they went.
void TestProjectsMenu::conflictCopies_mergedSaySoInANotice()
{
    QFETCH(int, copies);
    QFETCH(QString, notice);
    const QString file = path(QStringLiteral("Shared.voq"));
    notes::ProjectStore::create(file, QStringLiteral("Shared"), {QStringLiteral("ours")});
    // The project's bytes as created, used as the base each copy is derived from.
    const QByteArray base = sharedproject::fileBytes(file);
    QStringList names;
    for (int i = 1; i <= copies; ++i) {
        // Each copy's name differs by the loop digit, so copies 1 and 2 get distinct names.
        names.append(
            path(QStringLiteral("Shared.sync-conflict-20261217-10150%1-ABCDEF7.voq").arg(i)));
        QVERIFY(sharedproject::replaceWith(
            names.last(), sharedproject::savedElsewhere(base, i + 1, QStringLiteral("bob"),
                                                        QStringLiteral("theirs %1").arg(i))));
    }
    AppFixture app({1280, 800});
    app.window().openProjectFile(file);
    QVERIFY2(AppFixture::waitFor([&] { return visibleNotice(app) == notice; }),
             qPrintable(visibleNotice(app)));
    // Merged copies are moved away, so none is left under its old name.
    for (const QString &name : std::as_const(names))
        QVERIFY(!QFile::exists(name));
    // In both rows step 2 shows the first copy's text after the merge.
    QCOMPARE(dialogText(app, 2), QStringLiteral("theirs 1"));
}

void TestProjectsMenu::about_namesVersionLicenceAndQt()
{
    AppFixture app({1280, 800});
    QVERIFY(choose(openMenu(app), QStringLiteral("about")));
    auto *about = app.topAs<ui::AlertDialog>();
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("aboutBox"));
    QCOMPARE(about->titleLabel()->text(), QStringLiteral("About VOQ Guide"));
    const QString text = about->findChild<QLabel *>(QStringLiteral("message"))->text();
    // The version macro is joined to the literal at compile time, while qVersion() gives the Qt
    // version actually running.
    for (const QString &part :
         {QStringLiteral("VOQ Guide " VOQ_TEST_VERSION), QStringLiteral("All rights reserved"),
          QString(u"Qt " + QString::fromLatin1(qVersion())),
          QStringLiteral("GNU Lesser General Public License version 3")})
        QVERIFY2(text.contains(part), qPrintable(part));
    // OK closes the box and returns to the home page.
    AppFixture::click(about->findChild<QAbstractButton *>(QStringLiteral("ok")));
    QCOMPARE(app.top(), app.home());
}

void TestProjectsMenu::report_headerAndFileNameCarryTheProject()
{
    AppFixture app({1280, 800});
    // A fixed date keeps the file names below predictable.
    const QDate date(2026, 12, 17);
    // With My notes shown the report's names carry no project.
    QCOMPARE(screens::ReportDocument::fileName(date, u"pdf"),
             QStringLiteral("VOQ Report 2026-12-17.pdf"));
    QVERIFY(screens::ReportDocument::plainText({}, date).startsWith(u"VOQ Report\n"));
    QCOMPARE(Projects::instance()->create(path(QStringLiteral("c.voq")),
                                          QStringLiteral("Clinic intake")),
             QString());
    // With a project open, its name and an en dash come before the report's name, in every format.
    QCOMPARE(screens::ReportDocument::fileName(date, u"pdf"),
             QString::fromUtf8("Clinic intake \u2013 VOQ Report 2026-12-17.pdf"));
    QCOMPARE(screens::ReportDocument::fileName(date, u"md"),
             QString::fromUtf8("Clinic intake \u2013 VOQ Report 2026-12-17.md"));
    QVERIFY(screens::ReportDocument::plainText({}, date).startsWith(
        QString::fromUtf8("Clinic intake \u2013 VOQ Report\n")));
    QVERIFY(screens::ReportDocument::markdown({}, date).startsWith(
        QString::fromUtf8("# Clinic intake \u2013 VOQ Report\n")));
    screens::ReportDocument document({}, date);
    QVERIFY(document.document()->toPlainText().startsWith(
        QString::fromUtf8("Clinic intake \u2013 VOQ Report")));
    // The report page's own title stays as it is.
    screens::ReportScreen::start(app.home());
    AppFixture::settle();
    QCOMPARE(app.topTitle(), QStringLiteral("VOQ Report"));
}

void TestProjectsMenu::requestWhileADialogIsOpen_waitsForIt_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("a later start") << false;
    QTest::newRow("a file dropped on the window") << true;
}

void TestProjectsMenu::requestWhileADialogIsOpen_waitsForIt()
{
    QFETCH(bool, dropped);
    const QString file = path(QStringLiteral("Asked.voq"));
    notes::ProjectStore::create(file, QStringLiteral("Asked"));
    AppFixture app({1280, 800});
    // Under a window manager the window is handed the focus in its own time: that is over
    // before the dialog opens, so nothing but the test moves the focus while it is open.
    QVERIFY(activate(app));
    app.home()->goToStepScreen(3);
    AppFixture::settle();
    AppFixture::click(part<ui::RaisedButton>(app.top(), QStringLiteral("addNotes")));
    QVERIFY(AppFixture::waitFor([&] { return app.topAs<screens::NotesDialog>() != nullptr; }));
    auto *dialog = app.topAs<screens::NotesDialog>();
    // Text is typed into the open dialog but not saved yet.
    dialog->findChild<ui::GrowingTextEdit *>(QStringLiteral("notesInput"))
        ->setText(QStringLiteral("typed into My notes"));
    // What follows is about a dialog that is open: one closed by now says so here, not as a
    // project opened too early.
    AppFixture::settle();
    // The dialog must still be on top, or the later checks would say a project opened too early.
    QCOMPARE(app.top(), dialog);
    // A later start asks for a project, or one is dropped on the window: the notes being typed
    // still go where they came from.
    if (dropped)
        QVERIFY(dragOntoWindow(app, {QUrl::fromLocalFile(file)}, true));
    else
        app.window().openProjectFile(file);
    AppFixture::settle();
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
    // Saving closes the dialog, and only then does the waiting request switch the project.
    AppFixture::click(dialog->findChild<QAbstractButton *>(QStringLiteral("save")));
    QVERIFY(
        AppFixture::waitFor([&] { return app.home()->projectsButton()->choice() == u"Asked"; }));
    QVERIFY(support::runUntilIdle());
    // The typed text went to My notes, where the dialog was opened, and the project's step 3 stays
    // empty.
    QVERIFY(m_home->storeFileBytes().value_or("").contains("typed into My notes"));
    QCOMPARE(notes::ProjectStore::open(file)->text(3), QString());
}

void TestProjectsMenu::drop_takesOneProjectFileOnly_data()
{
    // Names without a scheme are files in the test's folder.
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a project") << QList<QUrl>{QUrl(QStringLiteral("Dropped.voq"))} << true;
    QTest::newRow("a project, its suffix in capitals")
        << QList<QUrl>{QUrl(QStringLiteral("LOUD.VOQ"))} << true;
    QTest::newRow("another kind of file")
        << QList<QUrl>{QUrl(QStringLiteral("notes.txt"))} << false;
    QTest::newRow("a name ending in voq without the dot")
        << QList<QUrl>{QUrl(QStringLiteral("Dropped-voq"))} << false;
    QTest::newRow("two projects") << QList<QUrl>{QUrl(QStringLiteral("Dropped.voq")),
                                                 QUrl(QStringLiteral("Other.voq"))}
                                  << false;
    QTest::newRow("a project on the web")
        << QList<QUrl>{QUrl(QStringLiteral("https://example.org/Dropped.voq"))} << false;
    // An empty list makes dragOntoWindow send plain text only.
    QTest::newRow("text, no file") << QList<QUrl>{} << false;
}

void TestProjectsMenu::drop_takesOneProjectFileOnly()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, taken);
    // Every local file is a readable project, whatever its name: only the drop decides.
    for (QUrl &url : urls) {
        if (url.scheme().isEmpty()) {
            notes::ProjectStore::create(path(url.path()), url.path());
            url = QUrl::fromLocalFile(path(url.path()));
        }
    }
    AppFixture app({1280, 800});
    QVERIFY(app.window().acceptDrops());
    // Hovering alone never opens anything, whatever the answer to the drag.
    QCOMPARE(dragOntoWindow(app, urls, false), taken);
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
    // Let go of it anyway: what the drag was refused for does not open by a drop either.
    dragOntoWindow(app, urls, true);
    // A taken drop opens the project, whose name equals its file name, for example "LOUD.VOQ"; any
    // other drop leaves My notes shown.
    QCOMPARE(app.home()->projectsButton()->choice(),
             taken ? urls.first().fileName() : QStringLiteral("My notes"));
    QCOMPARE(app.top(), app.home());
}

void TestProjectsMenu::rename_showsInTheTitleBarTheWindowAndTheFile()
{
    const QString file = path(QStringLiteral("c.voq"));
    QCOMPARE(Projects::instance()->create(file, QStringLiteral("Clinic intake")), QString());
    AppFixture app({1280, 800});
    // A note is saved first, so the rename can be shown to keep the project's content.
    QVERIFY(saveThroughDialog(app, 4, QStringLiteral("ideas")));

    // Offered only with a project open, its name selected in the input, the file left alone.
    RenameProjectDialog *dialog = openRenameDialog(app);
    QVERIFY(dialog);
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Rename project"));
    QCOMPARE(dialog->nameInput()->text(), QStringLiteral("Clinic intake"));
    // The whole name is selected on opening, so typing replaces it.
    QCOMPARE(dialog->nameInput()->selectedText(), QStringLiteral("Clinic intake"));
    QCOMPARE(app.window().focusWidget(), dialog->nameInput());
    QCOMPARE(dialog->renameFileBox()->text(), QStringLiteral("Also rename the file"));
    QVERIFY(!dialog->renameFileBox()->isChecked());
    // Esc leaves everything as it was.
    QTest::keyClicks(dialog->nameInput(), QStringLiteral("Not this"));
    QTest::keyClick(dialog->nameInput(), Qt::Key_Escape);
    AppFixture::settle();
    QCOMPARE(app.top(), app.home());
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Clinic intake"));
    // A blank name renames nothing, and the dialog waits.
    dialog = openRenameDialog(app);
    QVERIFY(dialog);
    // A single space counts as blank, so Return leaves the dialog open.
    QTest::keyClick(dialog->nameInput(), Qt::Key_Space);
    QTest::keyClick(dialog->nameInput(), Qt::Key_Return);
    AppFixture::settle();
    QCOMPARE(app.top(), dialog);
    AppFixture::click(dialog->findChild<QAbstractButton *>(QStringLiteral("cancel")));
    QCOMPARE(app.top(), app.home());

    // Renaming without the box changes the name in the window, the title, the report header, the
    // file's stored name and the recent list.
    QVERIFY(renameThroughDialog(app, QStringLiteral("Intake desk"), false));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Intake desk"));
    QCOMPARE(app.window().windowTitle(), QString::fromUtf8("Intake desk \u2013 VOQ Guide"));
    QVERIFY(screens::ReportDocument::plainText({}, QDate(2026, 12, 17))
                .startsWith(QString::fromUtf8("Intake desk \u2013 VOQ Report\n")));
    QVERIFY(support::runUntilIdle());
    QCOMPARE(nameInFile(file), QStringLiteral("Intake desk"));
    QCOMPARE(notes::ProjectStore::open(file)->text(4), QStringLiteral("ideas"));
    QCOMPARE(Projects::instance()->recent().first().name, QStringLiteral("Intake desk"));
    // The file keeps its old name when the box is not ticked.
    QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("*.voq")}),
             QStringList{QStringLiteral("c.voq")});
    // With My notes there is nothing to rename.
    Projects::instance()->showMyNotes();
    QMenu *menu = openMenu(app);
    // With My notes shown, neither renaming nor showing the file is offered.
    QVERIFY(!entry(menu, QStringLiteral("renameProject")));
    QVERIFY(!entry(menu, QStringLiteral("showProjectFile")));
    menu->close();
}

void TestProjectsMenu::rename_alsoTheFile_unlessThatNameIsTaken()
{
    const QString file = path(QStringLiteral("c.voq"));
    QCOMPARE(Projects::instance()->create(file, QStringLiteral("Clinic intake")), QString());
    AppFixture app({1280, 800});
    QVERIFY(saveThroughDialog(app, 2, QStringLiteral("the problem")));

    // With the box ticked, ':' becomes '_' in the new file name, in the same folder.
    QVERIFY(renameThroughDialog(app, QStringLiteral("Intake: desk"), true));
    // The name made safe for every system, in the same folder; the old file is gone.
    const QString renamed = path(QStringLiteral("Intake_ desk.voq"));
    QVERIFY(support::runUntilIdle());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(nameInFile(renamed), QStringLiteral("Intake: desk"));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Intake: desk"));
    QCOMPARE(app.window().windowTitle(), QString::fromUtf8("Intake: desk \u2013 VOQ Guide"));
    QCOMPARE(Projects::instance()->openProject()->filePath(), renamed);
    // The recent list holds only the renamed path, so the old path is not listed any more.
    QCOMPARE(Projects::instance()->recent(),
             (QList<notes::RecentProject>{{renamed, QStringLiteral("Intake: desk")}}));
    // Saves go on into the renamed file, and nothing comes back under the old name.
    QCOMPARE(dialogText(app, 2), QStringLiteral("the problem"));
    // A later save goes to the renamed file, and the old name does not reappear.
    QVERIFY(saveThroughDialog(app, 3, QStringLiteral("the frame")));
    QCOMPARE(notes::ProjectStore::open(renamed)->text(3), QStringLiteral("the frame"));
    QVERIFY(!QFile::exists(file));

    // A file of the new name is someone's: nothing is renamed, and a message says why.
    const QString taken = path(QStringLiteral("Taken.voq"));
    // A file of the target name exists beforehand with other bytes.
    QVERIFY(sharedproject::replaceWith(taken, "someone else's file"));
    QVERIFY(renameThroughDialog(app, QStringLiteral("Taken"), true));
    auto *alert = app.topAs<ui::AlertDialog>();
    QVERIFY(alert);
    QCOMPARE(alert->titleLabel()->text(), QStringLiteral("The project could not be renamed"));
    // The alert names the current file and says the target name is taken in its folder.
    const QString message = shownText(alert->findChild<QLabel *>(QStringLiteral("message")));
    QVERIFY2(message.contains(QDir::toNativeSeparators(renamed)) &&
                 message.contains(QString::fromUtf8("\u201CTaken.voq\u201D is in its folder")),
             qPrintable(message));
    AppFixture::click(alert->findChild<QAbstractButton *>(QStringLiteral("ok")));
    QCOMPARE(app.top(), app.home());
    // The other file keeps its bytes and the project keeps its name and file.
    QCOMPARE(sharedproject::fileBytes(taken), QByteArray("someone else's file"));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Intake: desk"));
    QVERIFY(support::runUntilIdle());
    QCOMPARE(nameInFile(renamed), QStringLiteral("Intake: desk"));
}

void TestProjectsMenu::rename_byAColleague_arrivesAndStays()
{
    const QString file = path(QStringLiteral("Shared.voq"));
    QCOMPARE(Projects::instance()->create(file, QStringLiteral("Shared")), QString());
    // Short watch timings, so a change made on disk by another writer reaches the open project
    // within waitFor's limits.
    notes::ProjectWatcher::Timing timing;
    timing.poll = 50ms;
    timing.quiet = 30ms;
    timing.longestWait = 300ms;
    Projects::instance()->openProject()->setWatchTiming(timing);
    AppFixture app({1280, 800});

    // The file is replaced with a copy renamed elsewhere, as another writer would leave it.
    QVERIFY(sharedproject::replaceWith(
        file, sharedproject::renamedElsewhere(sharedproject::fileBytes(file),
                                              QStringLiteral("Shared, renamed by bob"))));
    QVERIFY(AppFixture::waitFor(
        [&] { return app.home()->projectsButton()->choice() == u"Shared, renamed by bob"; }));
    QCOMPARE(app.window().windowTitle(),
             QString::fromUtf8("Shared, renamed by bob \u2013 VOQ Guide"));
    QCOMPARE(Projects::instance()->recent().first().name, QStringLiteral("Shared, renamed by bob"));
    // A save here keeps bob's name: this window never renamed it.
    QVERIFY(saveThroughDialog(app, 1, QStringLiteral("mine")));
    QCOMPARE(nameInFile(file), QStringLiteral("Shared, renamed by bob"));

    // Now renamed here, while bob's window, open since before, saves a step: the file ends with
    // this window's name and both steps.
    const std::unique_ptr<notes::ProjectStore> bobs = notes::ProjectStore::open(file);
    QVERIFY(renameThroughDialog(app, QStringLiteral("Shared, renamed by me"), false));
    // The other store's write of step 5 finishes after the rename here, and it reads back this
    // window's name.
    QVERIFY(finishes(bobs->writeText(5, QStringLiteral("bob's five"))));
    QCOMPARE(bobs->name(), QStringLiteral("Shared, renamed by me"));
    // Step 5 reaches this window through the watcher; the file keeps this window's name.
    QVERIFY(AppFixture::waitFor(
        [&] { return Projects::instance()->openProject()->text(5) == u"bob's five"; }));
    QCOMPARE(nameInFile(file), QStringLiteral("Shared, renamed by me"));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Shared, renamed by me"));
    QCOMPARE(sharedproject::textsOnDisk(file, 1), QStringList{QStringLiteral("mine")});
}

void TestProjectsMenu::showProjectFile_opensItsFolder()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("team"))));
    const QString file = path(QStringLiteral("team/Clinic intake.voq"));
    QCOMPARE(Projects::instance()->create(file, QStringLiteral("Clinic intake")), QString());
    AppFixture app({1280, 800});
    QMenu *menu = openMenu(app);
    QVERIFY(menu);
    QCOMPARE(entry(menu, QStringLiteral("showProjectFile"))->text(),
             QStringLiteral("Show project file in folder"));
    // A catcher takes "file" URLs in place of the desktop, so the call can be checked without
    // opening a folder.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const bool chosen = choose(menu, QStringLiteral("showProjectFile"));
    // The handler is removed before any check, so a failing check does not leave it in place for
    // later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(chosen);
    // The folder holding the file is opened, not the file itself.
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("team")))}));
    QCOMPARE(app.top(), app.home());
}

VOQ_TEST_MAIN(TestProjectsMenu)
#include "tst_projectsmenu.moc"
