// Projects through the real window: the title bar's control and its menu, new and opened
// projects, My notes copied into one, switching back and forth with the notes dialog and the
// report showing the right notes, the recent list, a gone or bad file, the window's title, the
// About box, and a project asked for while a dialog is open.
#include "support/AppFixture.h"
#include "support/Idle.h"
#include "support/TempDataHome.h"

#include "platform/ProjectStore.h"
#include "screens/AboutBox.h"
#include "screens/MainScreen.h"
#include "screens/ProjectsMenu.h"
#include "screens/ReportDocument.h"
#include "screens/ReportScreen.h"
#include "screens/StepScreen.h"
#include "tools/DataManager.h"
#include "tools/Projects.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Navigator.h"
#include "ui/Notice.h"
#include "ui/RaisedButton.h"
#include "ui/TitleMenuButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>

#include <deque>

using screens::ProjectDialogs;
using screens::StepScreen;
using tools::Projects;

namespace {

// Answers the menu's questions as queued, and counts them; an unexpected one is cancelled.
class Answers final : public ProjectDialogs {
public:
    std::deque<QString> names;
    std::deque<QString> files;
    int asked = 0;

    std::optional<QString> askName(QWidget *, const QString &, const QString &) override
    {
        ++asked;
        if (names.empty())
            return std::nullopt;
        QString name = names.front();
        names.pop_front();
        return name;
    }
    QString saveFileName(QWidget *, const QString &, const QString &suggested) override
    {
        ++asked;
        lastSuggested = suggested;
        return next();
    }
    QString openFileName(QWidget *, const QString &, const QString &) override
    {
        ++asked;
        return next();
    }
    QString lastSuggested;

private:
    QString next()
    {
        if (files.empty())
            return {};
        QString file = files.front();
        files.pop_front();
        return file;
    }
};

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

QAction *entry(QMenu *menu, const QString &name)
{
    return menu ? menu->findChild<QAction *>(name) : nullptr;
}

// Clicks the entry where the user sees it.
bool choose(QMenu *menu, const QString &name)
{
    QAction *action = entry(menu, name);
    if (!action || !action->isVisible())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    AppFixture::settle();
    return true;
}

QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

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
    return app.top() == app.home() && support::runUntilIdle();
}

// What the notes dialog of `step` shows when opened; it is cancelled again.
QString dialogText(AppFixture &app, int step)
{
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

QStringList six(int step, const QString &text)
{
    QStringList list(6, QString());
    list[step - 1] = text;
    return list;
}

QString visibleNotice(AppFixture &app)
{
    const ui::Notice *notice = app.navigator()->notice();
    return notice && notice->isVisible() ? notice->text() : QString();
}

} // namespace

class TestProjectsMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
    }
    void cleanup() { m_home.reset(); }

    void control_showsTheOpenProjectAndTheTitleNamesIt();
    void newProject_opensEmptyAndMyNotesStayAsTheyWere();
    void saveMyNotesAsProject_copiesThemAndSwitchingShowsEachOwnNotes();
    void openProject_andTheRecentList();
    void goneProject_isShownAsGoneAndCanBeRemoved();
    void badFile_alertNamesFileAndReasonAndTheProjectStays_data();
    void badFile_alertNamesFileAndReasonAndTheProjectStays();
    void start_reopensTheLastProject_orSaysWhyNot();
    void readOnlyProject_saysSo();
    void linkInTheProjectsFolder_isNamedInANotice();
    void about_namesVersionLicenceAndQt();
    void report_headerAndFileNameCarryTheProject();
    void requestWhileADialogIsOpen_waitsForIt();

private:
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
    QCOMPARE(control->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // At the trailing edge of the title bar, inside it, on the home page whose title stays.
    const QRect bar = app.home()->titleBar()->geometry();
    const QRect at = geometryIn(control, app.home());
    QVERIFY(bar.contains(at));
    QVERIFY2(bar.right() - at.right() <= 8, qPrintable(QString::number(bar.right() - at.right())));
    QVERIFY(at.left() > geometryIn(app.home()->titleLabel(), app.home()).left());
    QCOMPARE(app.home()->title(), QStringLiteral("VOQ App"));
    QCOMPARE(app.window().windowTitle(), QStringLiteral("VOQ Guide"));

    QCOMPARE(Projects::instance()->create(path(QStringLiteral("c.voq")),
                                          QStringLiteral("Clinic intake")),
             QString());
    AppFixture::settle();
    QCOMPARE(control->choice(), QStringLiteral("Clinic intake"));
    QCOMPARE(control->accessibleName(), QStringLiteral("Project: Clinic intake"));
    QCOMPARE(app.window().windowTitle(), QString::fromUtf8("Clinic intake \u2013 VOQ Guide"));
    app.home()->goToStepScreen(4);
    AppFixture::settle();
    QCOMPARE(app.window().windowTitle(),
             QString::fromUtf8("Ideate \u2013 Clinic intake \u2013 VOQ Guide"));
    app.navigator()->pop();
    AppFixture::settle();
    Projects::instance()->showMyNotes();
    app.home()->goToStepScreen(4);
    AppFixture::settle();
    QCOMPARE(app.window().windowTitle(), QString::fromUtf8("Ideate \u2013 VOQ Guide"));
    app.navigator()->pop();

    // On a narrow phone a long name gives way: the title stays whole, the control stays on the
    // bar, and the whole name is in its tooltip.
    const QString longName = QStringLiteral("Community health workers and the clinic intake");
    QCOMPARE(Projects::instance()->create(path(QStringLiteral("l.voq")), longName), QString());
    app.resize({360, 640});
    const QRect title = geometryIn(app.home()->titleLabel(), app.home());
    const QRect narrow = geometryIn(control, app.home());
    QVERIFY(narrow.right() < 360);
    QVERIFY(narrow.left() >
            title.left() + app.home()->titleLabel()->fontMetrics().horizontalAdvance(
                               QStringLiteral("VOQ App")));
    QCOMPARE(control->toolTip(), u"Project: " + longName);
}

void TestProjectsMenu::newProject_opensEmptyAndMyNotesStayAsTheyWere()
{
    AppFixture app({1280, 800});
    QVERIFY(saveThroughDialog(app, 4, QStringLiteral("my own ideas")));
    const QByteArray myNotes = m_home->storeFileBytes().value_or("<none>");

    Answers *answers = answer(app);
    answers->names.push_back(QStringLiteral("Clinic: intake?"));
    answers->files.push_back(path(QStringLiteral("Clinic intake.voq")));
    QMenu *menu = openMenu(app);
    QVERIFY(menu);
    QCOMPARE(entry(menu, QStringLiteral("newProject"))->text(),
             QString::fromUtf8("New project\u2026"));
    QVERIFY(choose(menu, QStringLiteral("newProject")));
    QCOMPARE(answers->asked, 2);
    // The file name offered is the name, made safe for every system.
    QCOMPARE(QFileInfo(answers->lastSuggested).fileName(), QStringLiteral("Clinic_ intake_.voq"));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Clinic: intake?"));
    QVERIFY(QFile::exists(path(QStringLiteral("Clinic intake.voq"))));
    QCOMPARE(dialogText(app, 4), QString());
    QCOMPARE(reportTexts(app), QStringList(6, QString()));

    QVERIFY(saveThroughDialog(app, 4, QStringLiteral("clinic ideas")));
    QCOMPARE(platform::ProjectStore::open(path(QStringLiteral("Clinic intake.voq")))->text(4),
             QStringLiteral("clinic ideas"));
    QCOMPARE(m_home->storeFileBytes().value_or("<none>"), myNotes);

    // Ctrl+N asks again; cancelling the name makes nothing.
    QTest::keyClick(&app.window(), Qt::Key_N, Qt::ControlModifier);
    AppFixture::settle();
    QCOMPARE(answers->asked, 3);
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Clinic: intake?"));
}

void TestProjectsMenu::saveMyNotesAsProject_copiesThemAndSwitchingShowsEachOwnNotes()
{
    AppFixture app({1280, 800});
    QVERIFY(saveThroughDialog(app, 2, QStringLiteral("the problem, as I see it")));
    Answers *answers = answer(app);
    answers->names.push_back(QStringLiteral("Shared"));
    answers->files.push_back(path(QStringLiteral("Shared.voq")));
    QVERIFY(choose(openMenu(app), QStringLiteral("saveMyNotesAsProject")));
    QVERIFY(
        AppFixture::waitFor([&] { return app.home()->projectsButton()->choice() == u"Shared"; }));
    QCOMPARE(reportTexts(app), six(2, QStringLiteral("the problem, as I see it")));

    QVERIFY(saveThroughDialog(app, 2, QStringLiteral("the team's problem")));
    QCOMPARE(dialogText(app, 2), QStringLiteral("the team's problem"));

    QVERIFY(choose(openMenu(app), QStringLiteral("myNotes")));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
    QCOMPARE(dialogText(app, 2), QStringLiteral("the problem, as I see it"));
    QCOMPARE(reportTexts(app), six(2, QStringLiteral("the problem, as I see it")));

    QVERIFY(choose(openMenu(app), QStringLiteral("recent1")));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Shared"));
    QCOMPARE(reportTexts(app), six(2, QStringLiteral("the team's problem")));
}

void TestProjectsMenu::openProject_andTheRecentList()
{
    platform::ProjectStore::create(path(QStringLiteral("a.voq")), QStringLiteral("Alpha"),
                                   {QStringLiteral("alpha one")});
    QVERIFY(QDir().mkpath(path(QStringLiteral("team"))));
    platform::ProjectStore::create(path(QStringLiteral("team/b.voq")), QStringLiteral("Beta"),
                                   {QStringLiteral("beta one")});
    AppFixture app({1280, 800});
    Answers *answers = answer(app);
    answers->files.push_back(path(QStringLiteral("a.voq")));
    answers->files.push_back(path(QStringLiteral("team/b.voq")));
    QMenu *menu = openMenu(app);
    QVERIFY(!entry(menu, QStringLiteral("recent1")));
    QVERIFY(entry(menu, QStringLiteral("myNotes"))->isChecked());
    QVERIFY(choose(menu, QStringLiteral("openProject")));
    QCOMPARE(dialogText(app, 1), QStringLiteral("alpha one"));
    QTest::keyClick(&app.window(), Qt::Key_O, Qt::ControlModifier);
    AppFixture::settle();
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Beta"));

    menu = openMenu(app);
    QVERIFY(menu);
    // Most recent first, each with its folder; the open one ticked.
    const QString sep = QString::fromUtf8(" \u2014 ");
    QCOMPARE(entry(menu, QStringLiteral("recent1"))->text(),
             u"Beta" + sep + QDir::toNativeSeparators(path(QStringLiteral("team"))));
    QCOMPARE(entry(menu, QStringLiteral("recent2"))->text(),
             u"Alpha" + sep + QDir::toNativeSeparators(m_home->path()));
    QVERIFY(entry(menu, QStringLiteral("recent1"))->isChecked());
    QVERIFY(!entry(menu, QStringLiteral("myNotes"))->isChecked());
    const QStringList texts = entryTexts(menu);
    QCOMPARE(texts.first(), QString::fromUtf8("New project\u2026"));
    QCOMPARE(texts.last(), QStringLiteral("About VOQ Guide"));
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
    menu->close();
#endif
}

void TestProjectsMenu::goneProject_isShownAsGoneAndCanBeRemoved()
{
    platform::ProjectStore::create(path(QStringLiteral("a.voq")), QStringLiteral("Alpha"));
    platform::ProjectStore::create(path(QStringLiteral("b.voq")), QStringLiteral("Beta"));
    QCOMPARE(Projects::instance()->open(path(QStringLiteral("a.voq"))), QString());
    QCOMPARE(Projects::instance()->open(path(QStringLiteral("b.voq"))), QString());
    Projects::instance()->showMyNotes();
    QVERIFY(QFile::remove(path(QStringLiteral("a.voq"))));

    AppFixture app({1280, 800});
    QMenu *menu = openMenu(app);
    QAction *gone = entry(menu, QStringLiteral("recent2"));
    QVERIFY(gone);
    QVERIFY2(gone->text().startsWith(u"Alpha (not found)"), qPrintable(gone->text()));
    QVERIFY(gone->menu());
    // The submenu says where it was, and takes it off the list.
    QVERIFY(choose(menu, QStringLiteral("recent2")));
    QMenu *sub = gone->menu();
    QVERIFY(AppFixture::waitFor([sub] { return sub->isVisible(); }));
    QCOMPARE(sub->actions().first()->text(),
             QDir::toNativeSeparators(path(QStringLiteral("a.voq"))));
    QVERIFY(choose(sub, QStringLiteral("removeFromList")));
    QCOMPARE(Projects::instance()->recent().size(), 1);
    QCOMPARE(Projects::instance()->recent().first().name, QStringLiteral("Beta"));
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
}

void TestProjectsMenu::badFile_alertNamesFileAndReasonAndTheProjectStays_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a project")
        << QByteArray("{\"voq.STEP_1\":\"x\"}") << QStringLiteral("it is not a VOQ Guide project");
    QTest::newRow("not JSON") << QByteArray("%PDF-1.4")
                              << QStringLiteral("not a VOQ Guide project");
    QTest::newRow("newer") << QByteArray(R"({"format":"voq-project","version":2,"name":"N"})")
                           << QStringLiteral("newer version of VOQ Guide");
    QTest::newRow("no file") << QByteArray() << QStringLiteral("the file does not exist");
}

void TestProjectsMenu::badFile_alertNamesFileAndReasonAndTheProjectStays()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    platform::ProjectStore::create(path(QStringLiteral("good.voq")), QStringLiteral("Good"),
                                   {QStringLiteral("kept")});
    const QString bad = path(QStringLiteral("bad.voq"));
    if (!bytes.isNull()) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    AppFixture app({1280, 800});
    QCOMPARE(Projects::instance()->open(path(QStringLiteral("good.voq"))), QString());
    Answers *answers = answer(app);
    answers->files.push_back(bad);
    QVERIFY(choose(openMenu(app), QStringLiteral("openProject")));
    auto *alert = app.topAs<ui::AlertDialog>();
    QVERIFY(alert);
    QCOMPARE(alert->titleLabel()->text(), QStringLiteral("The project could not be opened"));
    const QString message = alert->findChild<QLabel *>(QStringLiteral("message"))->text();
    QVERIFY2(message.contains(QDir::toNativeSeparators(bad)) && message.contains(reason),
             qPrintable(message));
    AppFixture::click(alert->findChild<QAbstractButton *>(QStringLiteral("ok")));
    QCOMPARE(app.top(), app.home());
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("Good"));
    QCOMPARE(dialogText(app, 1), QStringLiteral("kept"));
    QFile file(bad);
    if (!bytes.isNull()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    } else {
        QVERIFY(!file.exists());
    }
}

void TestProjectsMenu::start_reopensTheLastProject_orSaysWhyNot()
{
    const QString file = path(QStringLiteral("Clinic intake.voq"));
    platform::ProjectStore::create(file, QStringLiteral("Clinic intake"),
                                   {{}, {}, {}, QStringLiteral("ideas")});
    QCOMPARE(Projects::instance()->open(file), QString());
    Projects::instance()->resetForTesting();
    {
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
    QVERIFY2(notice.contains(QDir::toNativeSeparators(file)) &&
                 notice.contains(QStringLiteral("the file does not exist")),
             qPrintable(notice));
    QCOMPARE(dialogText(app, 4), QString());
    QVERIFY(!Projects::instance()->openProject());
}

void TestProjectsMenu::readOnlyProject_saysSo()
{
    class ReadOnly final : public platform::StoreFileOperations {
    public:
        QString replaceableReason(const QString &) override
        {
            return QStringLiteral("its folder is read-only");
        }
    };
    const QString file = path(QStringLiteral("Shared.voq"));
    platform::ProjectStore::create(file, QStringLiteral("Shared"), {QStringLiteral("theirs")});
    AppFixture app({1280, 800});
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
    QVERIFY(
        AppFixture::waitFor([&] { return visibleNotice(app).contains(u"could not be saved"); }));
    QCOMPARE(platform::ProjectStore::open(file)->text(1), QStringLiteral("theirs"));
}

// A link a colleague's sync service delivered, named like a conflict copy of the project.
void TestProjectsMenu::linkInTheProjectsFolder_isNamedInANotice()
{
#if !defined(Q_OS_UNIX)
    QSKIP("QFile::link makes a shortcut, not a link, on Windows");
#else
    const QString file = path(QStringLiteral("Shared.voq"));
    platform::ProjectStore::create(file, QStringLiteral("Shared"), {QStringLiteral("ours")});
    const QString link = path(QStringLiteral("Shared.sync-conflict-20261217-101500-ABCDEF7.voq"));
    QVERIFY(QFile::link(path(QStringLiteral("anywhere")), link));
    AppFixture app({1280, 800});
    app.window().openProjectFile(file);
    QVERIFY(AppFixture::waitFor([&] {
        return visibleNotice(app).contains(QDir::toNativeSeparators(link)) &&
               visibleNotice(app).contains(u"left alone");
    }));
    QCOMPARE(dialogText(app, 1), QStringLiteral("ours"));
    QVERIFY(QFileInfo(link).isSymLink());
#endif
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
    for (const QString &part :
         {QStringLiteral("VOQ Guide " VOQ_TEST_VERSION), QStringLiteral("All rights reserved"),
          QString(u"Qt " + QString::fromLatin1(qVersion())),
          QStringLiteral("GNU Lesser General Public License version 3")})
        QVERIFY2(text.contains(part), qPrintable(part));
    AppFixture::click(about->findChild<QAbstractButton *>(QStringLiteral("ok")));
    QCOMPARE(app.top(), app.home());
}

void TestProjectsMenu::report_headerAndFileNameCarryTheProject()
{
    AppFixture app({1280, 800});
    const QDate date(2026, 12, 17);
    QCOMPARE(screens::ReportDocument::fileName(date, u"pdf"),
             QStringLiteral("VOQ Report 2026-12-17.pdf"));
    QVERIFY(screens::ReportDocument::plainText({}, date).startsWith(u"VOQ Report\n"));
    QCOMPARE(Projects::instance()->create(path(QStringLiteral("c.voq")),
                                          QStringLiteral("Clinic intake")),
             QString());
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

void TestProjectsMenu::requestWhileADialogIsOpen_waitsForIt()
{
    const QString file = path(QStringLiteral("Asked.voq"));
    platform::ProjectStore::create(file, QStringLiteral("Asked"));
    AppFixture app({1280, 800});
    app.home()->goToStepScreen(3);
    AppFixture::settle();
    AppFixture::click(part<ui::RaisedButton>(app.top(), QStringLiteral("addNotes")));
    QVERIFY(AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }));
    auto *dialog = app.topAs<ui::AlertDialog>();
    dialog->findChild<ui::GrowingTextEdit *>(QStringLiteral("notesInput"))
        ->setText(QStringLiteral("typed into My notes"));
    // A later start asks for a project: the notes being typed still go where they came from.
    app.window().openProjectFile(file);
    AppFixture::settle();
    QCOMPARE(app.home()->projectsButton()->choice(), QStringLiteral("My notes"));
    AppFixture::click(dialog->findChild<QAbstractButton *>(QStringLiteral("save")));
    QVERIFY(
        AppFixture::waitFor([&] { return app.home()->projectsButton()->choice() == u"Asked"; }));
    QVERIFY(support::runUntilIdle());
    QVERIFY(m_home->storeFileBytes().value_or("").contains("typed into My notes"));
    QCOMPARE(platform::ProjectStore::open(file)->text(3), QString());
}

VOQ_TEST_MAIN(TestProjectsMenu)
#include "tst_projectsmenu.moc"
