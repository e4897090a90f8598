// Renders every page of the app, in a desktop window, a portrait window and a phone held
// sideways, to PNG files: the pictures the README shows and reviewers hold against the design.
#include "app/MyApp.h"
#include "notes/DataManager.h"
#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"
#include "notes/Projects.h"
#include "screens/DeviceManager.h"
#include "screens/MainScreen.h"
#include "screens/NewProjectDialog.h"
#include "screens/ProjectsMenu.h"
#include "screens/RenameProjectDialog.h"
#include "screens/ReportDocument.h"
#include "screens/ReportExport.h"
#include "screens/ReportScreen.h"
#include "screens/StateScreen.h"
#include "screens/StepScreen.h"
#include "support/Idle.h"
#include "ui/Motion.h"
#include "ui/Navigator.h"
#include "ui/Notice.h"
#include "ui/PopupMenu.h"
#include "ui/RaisedButton.h"
#include "ui/TitleMenuButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <vector>

using notes::DataManager;
using screens::DeviceManager;
using screens::MainScreen;
using screens::ReportDialogs;
using screens::ReportExport;
using screens::ReportScreen;
using screens::StateScreen;
using screens::StepScreen;

namespace {

struct Shape {
    const char *name;
    QSize size;
    bool phone;
};

// Lets the window come to rest before a picture is taken; a window that does not is a fault the
// gallery must not paper over with a picture of a half-done page.
void settle()
{
    if (!support::runUntilIdle()) {
        QTextStream(stderr) << "gallery: the window did not come to rest\n";
        std::exit(1);
    }
}

// Answers the report's save dialog with one file and cancels anything else.
class SaveTo final : public ReportDialogs {
public:
    explicit SaveTo(QString file)
        : m_file(std::move(file))
    {}
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return m_file;
    }
    bool setUpPrinter(QWidget *, QPrinter &) override { return false; }

private:
    QString m_file;
};

// The first page of the PDF the report page saves, drawn by pdftoppm into `png`.
bool renderPdfPage(ReportScreen *page, const QString &pdf, const QString &png)
{
    page->setDialogs(std::make_unique<SaveTo>(pdf));
    bool done = false;
    QObject::connect(page->exporter(), &ReportExport::finished, page, [&done] { done = true; });
    page->exporter()->run(ReportExport::Action::SavePdf);
    settle();
    if (!done || !QFileInfo::exists(pdf)) {
        QTextStream(stderr) << "gallery: the report was not saved as PDF\n";
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QTextStream(stderr)
            << "gallery: pdftoppm (poppler-utils) is missing: no picture of the PDF\n";
        return false;
    }
    QString stem = png;
    stem.chop(4); // pdftoppm adds ".png" itself
    QProcess run;
    run.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
               QStringLiteral("-singlefile"), pdf, stem});
    if (!run.waitForFinished(60000) || run.exitCode() != 0) {
        QTextStream(stderr) << "gallery: pdftoppm failed: " << run.readAllStandardError() << '\n';
        return false;
    }
    return true;
}

// Hands a key to whatever has the focus, as the keyboard would.
void press(Qt::Key key)
{
    if (QWidget *focus = QApplication::focusWidget()) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &up);
    }
    settle();
}

} // namespace

// voq_gallery [--scale 2] [folder]: with --scale, the desktop window's pages on a screen at that
// scale ("desktop-200-…" for 200%), to show that text and pictures stay sharp.
int main(int argc, char *argv[])
{
    // Notes written here must never reach the user's own preference file.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // The recent projects' folders read as under the home folder ("~/Team"), the same every run.
    qputenv("HOME", data.path().toLocal8Bit());
    // Nor the projects it opens the user's own list of recent ones.
    qputenv("XDG_CONFIG_HOME", (data.path() + u"/config").toLocal8Bit());
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int scale = 1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--scale"));
        at >= 0 && at + 1 < args.size()) {
        scale = args.at(at + 1).toInt();
        args.remove(at, 2);
        if (scale < 1) {
            QTextStream(stderr) << "gallery: --scale wants a whole number from 1 up\n";
            return 2;
        }
        // Before the application exists, as a desktop set to that scale starts it.
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    }

    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    ui::AnimationStyle::ofApplication()->setDuration(0);
    // Keep the pointer off every page, so no hover highlight shows in the pictures.
    QCursor::setPos(-1000, -1000);
    const QString out = args.isEmpty() ? QStringLiteral(".") : args.first();
    QDir().mkpath(out);

    const std::vector<Shape> shapes =
        scale == 1 ? std::vector<Shape>{{"desktop", {1280, 720}, false},
                                        {"portrait", {720, 1280}, false},
                                        {"phone-landscape", {844, 390}, true},
                                        // As narrow as a desktop window goes.
                                        {"narrow", {MyApp::kMinimumSize.width(), 640}, false}}
                   : std::vector<Shape>{
                         {scale == 2 ? "desktop-200" : "desktop-scaled", {1280, 720}, false}};
    int written = 0;
    for (const Shape &shape : shapes) {
        MyApp window(nullptr,
                     shape.phone ? std::optional(platform::OperatingSystem::Other) : std::nullopt);
        window.resize(shape.size);
        window.show();
        settle();
        ui::Navigator *nav = window.navigator();
        auto snap = [&](const QString &page) {
            settle();
            const QString file =
                out + u'/' + QString::fromLatin1(shape.name) + u'-' + page + QStringLiteral(".png");
            QPixmap picture = window.grab();
            // Popup menus are windows of their own: paint them where they stand over the page.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                const bool menu = qobject_cast<ui::PopupMenu *>(w) || qobject_cast<QMenu *>(w);
                if (menu && w->isVisible()) {
                    QPainter p(&picture);
                    p.drawPixmap(window.mapFromGlobal(w->pos()), w->grab());
                }
            }
            if (picture.save(file))
                ++written;
            else
                QTextStream(stderr) << "gallery: cannot write " << file << '\n';
        };
        auto closeAll = [&] {
            while (nav->depth() > 1)
                nav->pop();
            settle();
        };

        snap(QStringLiteral("home"));
        if (shape.size == QSize(1280, 720) && !shape.phone && scale == 1) {
            // The focus ring, where the keyboard has reached a region of the diagram.
            window.activateWindow();
            settle();
            for (int i = 0; i < 5; ++i)
                press(Qt::Key_Tab);
            snap(QStringLiteral("home-focus"));
            // On to the description: the ring goes around its text.
            for (int i = 0; i < 20 && QApplication::focusWidget() &&
                            QApplication::focusWidget()->objectName() != u"description";
                 ++i)
                press(Qt::Key_Tab);
            snap(QStringLiteral("home-description-focus"));
            // On to the first state button's menu icon: the ring stands clear of the white disc.
            for (int i = 0; i < 20 && QApplication::focusWidget() &&
                            QApplication::focusWidget()->objectName() != u"menuIcon";
                 ++i)
                press(Qt::Key_Tab);
            snap(QStringLiteral("home-menu-icon-focus"));
            // A click on the title, which does nothing, puts the user back at the mouse, so the
            // pages opened next show no ring.
            QWidget *title = window.home()->titleLabel();
            const QPointF at = title->rect().center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, at, title->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(title, &click);
            }
            settle();
        }
        window.home()
            ->stateButton(2)
            ->findChild<QAbstractButton *>(QStringLiteral("menuIcon"))
            ->click();
        snap(QStringLiteral("home-menu"));
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *menu = qobject_cast<ui::PopupMenu *>(w))
                menu->close();
        }
        window.home()->findChild<QAbstractButton *>(QStringLiteral("leadingButton"))->click();
        snap(QStringLiteral("drawer"));
        closeAll();
        for (int state = 1; state <= 2; ++state) {
            window.home()->goToStateScreen(state);
            snap(QStringLiteral("state-%1").arg(state));
            closeAll();
        }
        for (int step = 1; step <= 6; ++step) {
            window.home()->goToStepScreen(step);
            snap(QStringLiteral("step-%1").arg(step));
            closeAll();
        }
        DataManager::saveNotes(4, QStringLiteral("Ideas worth testing:\n- a reminder app\n"
                                                 "- a peer-support group"));
        settle();
        window.home()->goToStepScreen(4);
        settle();
        static_cast<StepScreen *>(nav->top())->showNotesDialog(nav->top());
        settle();
        if (nav->depth() != 3) {
            QTextStream(stderr) << "gallery: the notes dialog did not open\n";
            return 1;
        }
        snap(QStringLiteral("notes-dialog"));
        // Closing the window with an edit in the dialog asks first.
        if (auto *input = nav->top()->findChild<QPlainTextEdit *>(QStringLiteral("notesInput")))
            input->appendPlainText(QStringLiteral("- a walk with the nurses"));
        window.close();
        settle();
        snap(QStringLiteral("notes-save-question"));
        closeAll();
        // The notice a failed save shows, over the page the dialog was on.
        window.home()->goToStepScreen(4);
        nav->showNotice(QString::fromUtf8(MyApp::kSaveFailedText));
        snap(QStringLiteral("step-4-save-failed"));
        nav->notice()->dismiss();
        closeAll();
        for (int step = 1; step <= 6; ++step)
            DataManager::saveNotes(step, QString());
        settle();
        ReportScreen::start(window.home());
        snap(QStringLiteral("report-empty"));
        closeAll();
        DataManager::saveNotes(2, QStringLiteral("Problem statement: fellows lack protected time "
                                                 "for research.\nNeed verified with 12 "
                                                 "interviews."));
        DataManager::saveNotes(5, QStringLiteral("Prototype v1 tested with two clinics.\n"
                                                 "Feedback: simplify the intake form."));
        settle();
        ReportScreen::start(window.home());
        snap(QStringLiteral("report-notes"));
        // Once: the PDF the report saves is the same in every window.
        if (!shape.phone && shape.size.width() > shape.size.height()) {
            const QString png = out + QStringLiteral("/report-pdf-page-1.png");
            const QString pdf =
                data.filePath(screens::ReportDocument::fileName(QDate::currentDate(), u"pdf"));
            if (renderPdfPage(static_cast<ReportScreen *>(nav->top()), pdf, png))
                ++written;
            // The word the report says once the file is written.
            snap(QStringLiteral("report-saved"));
            nav->notice()->dismiss();
        }
        closeAll();

        // A project: its name in the home page's title bar, the projects menu with the recent
        // ones, and its report.
        notes::Projects *projects = notes::Projects::instance();
        QDir().mkpath(data.filePath(QStringLiteral("Team")));
        projects->create(data.filePath(QStringLiteral("Team/Clinic intake.voq")),
                         QStringLiteral("Clinic intake"));
        projects->create(data.filePath(QStringLiteral("Team/Fellowship.voq")),
                         QStringLiteral("Fellowship"));
        // Written by two colleagues at a time of their own, so the report names them the same
        // way on every run: step 4 saved by both from one version, a conflict that keeps both.
        {
            QFile file(data.filePath(QStringLiteral("Team/Clinic intake.voq")));
            const QDateTime at = QDateTime(QDate(2026, 12, 17), QTime(9, 30)).toUTC();
            auto by = [&at](const QString &who, const QString &text, int minutes) {
                return notes::StepRevision{
                    text, who, at.addSecs(qint64(60) * minutes), notes::newRevisionId(), {}};
            };
            notes::ProjectFile project = notes::ProjectFile::fromJson(
                file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            file.close();
            // Discover saved twice, so its History has an earlier version to compare.
            project.steps.at(0) = notes::savedStep(
                notes::savedStep(project.steps.at(0),
                                 by(QStringLiteral("tom"),
                                    QStringLiteral("Staff re-enter patient details."), -45)),
                by(QStringLiteral("maya"),
                   QStringLiteral("Front-desk staff re-enter the same patient details three "
                                  "times."),
                   0));
            const notes::StepState base = project.steps.at(3);
            project.steps.at(3) = notes::mergeStep(
                notes::savedStep(base, by(QStringLiteral("maya"),
                                          QStringLiteral("A one-page intake form shared by "
                                                         "reception and triage."),
                                          60)),
                notes::savedStep(base, by(QStringLiteral("tom"),
                                          QStringLiteral("A tablet check-in pilot."), 90)));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(project.toJson()) < 0) {
                QTextStream(stderr) << "gallery: the team's project could not be written\n";
                return 1;
            }
            file.close();
        }
        projects->open(data.filePath(QStringLiteral("Team/Clinic intake.voq")));
        settle();
        QMenu *menu = window.home()->projectsMenu()->popup();
        // Where a desktop shows it, under the control: the offscreen screen is smaller than the
        // window and would push it aside. A narrow window keeps it inside, as a screen would.
        QWidget *control = window.home()->projectsButton();
        const QPoint below = control->mapToGlobal(QPoint(control->width(), control->height()));
        const int left = window.mapToGlobal(QPoint(0, 0)).x();
        menu->move(std::max(left, below.x() - menu->width()), below.y());
        snap(QStringLiteral("home-projects-menu"));
        menu->close();
        settle();
        // Renaming it: the name as it is, selected, ready to be typed over.
        screens::RenameProjectDialog::ask(window.home(), projects->projectName());
        snap(QStringLiteral("rename-project"));
        closeAll();
        // A new project, its name typed: the file it will make shows under the folder.
        window.home()->projectsMenu()->newProject();
        settle();
        if (auto *dialog = qobject_cast<screens::NewProjectDialog *>(nav->top())) {
            dialog->nameField()->setText(QStringLiteral("Community outreach"));
            snap(QStringLiteral("new-project-dialog"));
            // A name whose file is already there: said so, and Create held back.
            dialog->nameField()->setText(QStringLiteral("Fellowship"));
            snap(QStringLiteral("new-project-exists"));
        } else {
            QTextStream(stderr) << "gallery: the new-project dialog did not open\n";
            return 1;
        }
        closeAll();
        // A file that is no project: what it is in words, the reader's reason under Details.
        {
            const QString notes = data.filePath(QStringLiteral("Team/notes.voq"));
            QFile file(notes);
            if (file.open(QIODevice::WriteOnly))
                file.write("Meeting notes, 3 March");
            file.close();
            window.home()->projectsMenu()->openFile(notes);
            settle();
            if (auto *toggle =
                    nav->top()->findChild<QAbstractButton *>(QStringLiteral("detailsToggle")))
                toggle->click();
            snap(QStringLiteral("project-not-opened"));
            closeAll();
        }
        ReportScreen::start(window.home());
        snap(QStringLiteral("report-project"));
        closeAll();
        // A step's History, and an earlier version with what changed since marked.
        window.home()->goToStepScreen(1);
        settle();
        static_cast<StepScreen *>(nav->top())->showNotesDialog(nav->top());
        settle();
        if (auto *history = nav->top()->findChild<QAbstractButton *>(QStringLiteral("history"))) {
            history->click();
            settle();
            snap(QStringLiteral("notes-history"));
            if (auto *list = nav->top()->findChild<QListWidget *>(QStringLiteral("historyList"));
                list && list->count() > 1) {
                Q_EMIT list->itemActivated(list->item(1));
                settle();
                snap(QStringLiteral("notes-version"));
            }
        }
        closeAll();
        // A step in conflict: each version under who saved it, with a choice on each.
        window.home()->goToStepScreen(4);
        settle();
        static_cast<StepScreen *>(nav->top())->showNotesDialog(nav->top());
        settle();
        snap(QStringLiteral("notes-conflict"));
        closeAll();
        projects->showMyNotes();
        settle();
    }
    // The pages that have the least room: a state page and a step page in the smallest landscape
    // window, where their row of buttons or their picture leaves the text too little width and
    // the page scrolls sideways instead, and a state page in a tall window.
    if (scale == 1) {
        const struct {
            const char *name;
            QSize size;
            QStringList pages;
        } small[] = {
            {"narrow-short", {400, 360}, {QStringLiteral("state-1"), QStringLiteral("step-1")}},
            {"tall", {700, 1200}, {QStringLiteral("state-1")}}};
        for (const auto &shape : small) {
            MyApp window;
            window.resize(shape.size);
            window.show();
            settle();
            for (const QString &page : shape.pages) {
                const int index = page.section(u'-', 1).toInt();
                if (page.startsWith(u"state"))
                    window.home()->goToStateScreen(index);
                else
                    window.home()->goToStepScreen(index);
                settle();
                const QString file = out + u'/' + QString::fromLatin1(shape.name) + u'-' + page +
                                     QStringLiteral(".png");
                if (window.grab().save(file))
                    ++written;
                else
                    QTextStream(stderr) << "gallery: cannot write " << file << '\n';
                window.navigator()->pop();
                settle();
            }
        }
    }
    QTextStream(stdout) << "gallery: " << written << " pictures in " << out << '\n';
    return written > 0 ? 0 : 1;
}
