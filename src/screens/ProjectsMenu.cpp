/*
 * Drives the project menu under the page's title button: each click builds a fresh menu from the
 * open project and the recent list, and routes each action to Projects. Outcomes are shown as
 * alerts or notices over the page. The button's label follows Projects' open and rename signals,
 * and any open request, wherever it came from, is reported through openAnswered. Folder and file
 * choices go through a ProjectDialogs object, which is the system's file dialogs unless setDialogs
 * replaces it. New project and saving My notes as a project share askNameAndFile, which pushes a
 * NewProjectDialog and pops it before the creating step runs.
 */
#include "screens/ProjectsMenu.h"

#include "notes/ProjectFile.h"
#include "notes/Projects.h"
#include "screens/AboutBox.h"
#include "screens/NewProjectDialog.h"
#include "screens/RenameProjectDialog.h"
#include "screens/ShowInFolder.h"
#include "ui/AlertDialog.h"
#include "ui/Navigator.h"
#include "ui/TitleMenuButton.h"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

using notes::Projects;

namespace screens {

namespace {

QString quoted(const QString &path)
{
    // A path has no spaces to wrap at, and a long one would run out of the alert: a zero-width
    // space after each separator lets it wrap there, and shows nothing.
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(u'\\', QStringLiteral("\\\u200B")).replace(u'/', QStringLiteral("/\u200B"));
    return u'\u201C' + shown + u'\u201D';
}

// A recent project's folder as a file manager's path bar shows it: under the home folder as
// "~/…" on the systems that write it so, which keeps the menu narrow and the same for every user.
QString shownFolder(const QString &folder)
{
#if defined(Q_OS_WIN)
    return QDir::toNativeSeparators(folder);
#else
    const QString home = QDir::homePath();
    // With home "/home/ann", "/home/ann/Projects" shows as "~/Projects". The added '/' keeps
    // "/home/annex" from matching.
    if (folder == home)
        return QStringLiteral("~");
    if (home != u"/" && folder.startsWith(home + u'/'))
        return u'~' + folder.mid(home.size());
    return folder;
#endif
}

QString fileFilter()
{
    return QString::fromUtf8(Projects::kFileFilter);
}

// Thin wrappers over QFileDialog's static functions. Each returns an empty string when the user
// cancels, and callers treat that as no choice.
class SystemDialogs final : public ProjectDialogs {
public:
    QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    }
    QString openFileName(QWidget *parent, const QString &caption, const QString &directory) override
    {
        // The project filter comes first, so it is the one selected. "All files" still lets any
        // file be picked.
        return QFileDialog::getOpenFileName(parent, caption, directory,
                                            fileFilter() + QStringLiteral(";;All files (*)"));
    }
};

} // namespace

std::unique_ptr<ProjectDialogs> ProjectDialogs::system()
{
    return std::make_unique<SystemDialogs>();
}

// Parented to the page, so the menu object goes away with it.
ProjectsMenu::ProjectsMenu(QWidget *page, ui::TitleMenuButton *button)
    : QObject(page)
    , m_page(page)
    , m_button(button)
    , m_dialogs(ProjectDialogs::system())
{
    m_button->setToolTipPrefix(QStringLiteral("Project: "));
    connect(m_button, &ui::TitleMenuButton::clicked, this, &ProjectsMenu::popup);
    connect(Projects::instance(), &Projects::openProjectChanged, this, &ProjectsMenu::updateButton);
    connect(Projects::instance(), &Projects::openProjectRenamed, this, &ProjectsMenu::updateButton);
    // Whoever asked for the file (this menu, a file dropped on the window, a later start), the
    // outcome is said here, over the home page.
    connect(Projects::instance(), &Projects::openAnswered, this,
            [this](const QString &path, const std::optional<notes::ProjectFileError> &error) {
                // A failed open becomes an alert naming the file. A successful one only says
                // something if the project came up read-only.
                if (error)
                    showProblem(QStringLiteral("The project could not be opened"), path, *error);
                else
                    tellIfReadOnly();
            });
    // Shows the current project at once, before any signal arrives.
    updateButton();
}

ProjectsMenu::~ProjectsMenu() = default;

void ProjectsMenu::setDialogs(std::unique_ptr<ProjectDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void ProjectsMenu::updateButton()
{
    m_button->setChoice(Projects::instance()->displayName());
}

QMenu *ProjectsMenu::popup()
{
    QMenu *menu = buildMenu();
    // A new menu is built on every click, so each closed one is deleted instead of piling up under
    // the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Under the control, its trailing edge on the control's: the menu stays on the window.
    const QSize size = menu->sizeHint();
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width(), m_button->height()));
    // The right edge lines up with the button's. For example, a button at global (100, 10), 80
    // wide and 30 high, gives a corner at (180, 40). A menu 150 wide then opens at (30, 40).
    menu->popup(QPoint(below.x() - size.width(), below.y()));
    return menu;
}

QMenu *ProjectsMenu::buildMenu()
{
    auto *menu = new QMenu(m_button);
    menu->setObjectName(QStringLiteral("projectsMenu"));
    auto add = [menu](const QString &text, const QString &name, auto slot) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        // The menu is the context, so these connections end when the menu is deleted.
        connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    add(QStringLiteral("New project\u2026"), QStringLiteral("newProject"), [this] {
        newProject();
    })->setShortcut(QKeySequence::New);
    add(QStringLiteral("Open project\u2026"), QStringLiteral("openProject"), [this] {
        openProject();
    })->setShortcut(QKeySequence::Open);
    add(QStringLiteral("Save my notes as a project\u2026"), QStringLiteral("saveMyNotesAsProject"),
        [this] { saveMyNotesAsProject(); });

    Projects *projects = Projects::instance();
    // Rename and Show in folder need an open project, so they are left out for My notes.
    if (projects->openProject()) {
        menu->addSeparator();
        add(QStringLiteral("Rename project\u2026"), QStringLiteral("renameProject"),
            [this] { renameProject(); });
        add(QStringLiteral("Show project file in folder"), QStringLiteral("showProjectFile"),
            [this] { showProjectFile(); });
    }
    const QList<notes::RecentProject> recent = projects->recent();
    const QString openPath =
        projects->openProject() ? projects->openProject()->filePath() : QString();
    if (!recent.isEmpty())
        menu->addSection(QStringLiteral("Recent projects"));
    // One of them, or My notes, is what is open: marked as one choice among others.
    auto *open = new QActionGroup(menu);
    open->setExclusive(true);
    for (int i = 0; i < recent.size(); ++i) {
        const notes::RecentProject &entry = recent.at(i);
        const QFileInfo file(entry.path);
        const QString folder = shownFolder(file.absolutePath());
        // An entry without a stored name falls back to the file's name without its last suffix:
        // "Trip.v2.x" shows as "Trip.v2".
        const QString name = entry.name.isEmpty() ? file.completeBaseName() : entry.name;
        // Object names are one-based: recent1, recent2 and so on.
        const QString objectName = QStringLiteral("recent%1").arg(i + 1);
        // A missing file gets a submenu instead of an action. It is never checkable and never
        // joins the group, so it cannot be marked as the open one.
        if (!file.exists()) {
            // Gone (moved, removed, a share offline): said so, and it can leave the list.
            QMenu *gone = menu->addMenu(name + QStringLiteral(" (not found) \u2014 ") + folder);
            gone->menuAction()->setObjectName(objectName);
            gone->setObjectName(objectName + QStringLiteral("Menu"));
            QAction *where = gone->addAction(QDir::toNativeSeparators(entry.path));
            where->setEnabled(false);
            QAction *remove = gone->addAction(QStringLiteral("Remove from list"));
            remove->setObjectName(QStringLiteral("removeFromList"));
            connect(remove, &QAction::triggered, menu,
                    [path = entry.path] { Projects::instance()->forget(path); });
            continue;
        }
        QAction *action = add(name + QStringLiteral(" \u2014 ") + folder, objectName,
                              [this, path = entry.path] { openFile(path); });
        action->setCheckable(true);
        action->setChecked(entry.path == openPath);
        open->addAction(action);
    }

    menu->addSeparator();
    QAction *myNotes = add(QString::fromUtf8(Projects::kMyNotes), QStringLiteral("myNotes"),
                           [] { Projects::instance()->showMyNotes(); });
    myNotes->setCheckable(true);
    // My notes is the checked choice exactly when no project is open.
    myNotes->setChecked(!projects->openProject());
    open->addAction(myNotes);
    menu->addSeparator();
    add(QString::fromUtf8(AboutBox::kTitle), QStringLiteral("about"),
        [this] { AboutBox::show(m_page); });
    return menu;
}

QString ProjectsMenu::defaultFolder() const
{
    // Beside the project in use, where a team's other projects most likely are.
    if (const notes::ProjectStore *open = Projects::instance()->openProject())
        return QFileInfo(open->filePath()).absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A home without a Documents folder (a fresh account, a server) still has itself.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void ProjectsMenu::askNameAndFile(
    const QString &title, const QString &acceptText,
    const std::function<void(const QString &name, const QString &path)> &make)
{
    ui::Navigator *nav = ui::Navigator::of(m_page);
    // Without a navigator on the page, there is nowhere to push the dialog, and nothing happens.
    if (!nav)
        return;
    auto *dialog = new NewProjectDialog(
        title, acceptText, defaultFolder(), [this](QWidget *parent, const QString &folder) {
            // m_dialogs is read when the button is pressed, so a setDialogs call made after the
            // dialog opens still applies.
            return m_dialogs->chooseFolder(parent, QStringLiteral("Choose a folder"), folder);
        });
    connect(dialog, &NewProjectDialog::chosen, this,
            [dialog, make](const QString &name, const QString &path) {
                // Closed first: an alert about the file then stands over the home page.
                if (ui::Navigator *n = ui::Navigator::of(dialog); n && n->top() == dialog)
                    n->pop();
                make(name, path);
            });
    nav->push(dialog, ui::Navigator::LayerKind::Overlay);
}

void ProjectsMenu::newProject()
{
    askNameAndFile(QStringLiteral("New project"), QStringLiteral("Create"),
                   [this](const QString &name, const QString &path) {
                       // An empty optional means the project was made. Only an error is reported.
                       if (const auto error = Projects::instance()->tryCreate(path, name))
                           showProblem(QStringLiteral("The project could not be created"), path,
                                       *error);
                   });
}

void ProjectsMenu::openProject()
{
    const QString path =
        m_dialogs->openFileName(m_page, QStringLiteral("Open project"), defaultFolder());
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        openFile(path);
}

void ProjectsMenu::saveMyNotesAsProject()
{
    const QString title = QStringLiteral("My notes could not be saved as a project");
    askNameAndFile(
        QStringLiteral("Save my notes as a project"), QStringLiteral("Save"),
        [this, title](const QString &name, const QString &path) {
            // Saving runs asynchronously. A returned error is shown like any file problem. A
            // thrown exception means My notes could not be read, and its text goes into the
            // alert's details.
            Projects::instance()
                ->trySaveMyNotesAs(path, name)
                .then(this,
                      [this, path, title](const std::optional<notes::ProjectFileError> &error) {
                          if (error)
                              showProblem(title, path, *error);
                      })
                .onFailed(this, [this, title](const std::exception &error) {
                    if (ui::AlertDialog *alert = ui::AlertDialog::inform(
                            m_page, title, QStringLiteral("My notes cannot be read.")))
                        alert->setDetails(QString::fromUtf8(error.what()));
                });
        });
}

void ProjectsMenu::renameProject()
{
    const notes::ProjectStore *open = Projects::instance()->openProject();
    if (!open)
        return;
    RenameProjectDialog *dialog = RenameProjectDialog::ask(m_page, open->name());
    // No dialog means ask() did not show one, so there is nothing to connect.
    if (!dialog)
        return;
    connect(dialog, &RenameProjectDialog::renameChosen, this,
            [this](const QString &name, bool renameFile) {
                const notes::ProjectStore *renamed = Projects::instance()->openProject();
                // Taken before rename(), so a failure names the file as it was when the rename was
                // tried, even when renameFile would move it.
                const QString path = renamed ? renamed->filePath() : QString();
                // An empty reason means the rename succeeded.
                const QString reason = Projects::instance()->rename(name, renameFile);
                if (!reason.isEmpty())
                    showReason(QStringLiteral("The project could not be renamed"), path, reason);
            });
}

void ProjectsMenu::showProjectFile()
{
    if (const notes::ProjectStore *open = Projects::instance()->openProject())
        showInFolder(QFileInfo(open->filePath()).absolutePath());
}

void ProjectsMenu::openFile(const QString &path)
{
    Projects::instance()->open(path);
}

void ProjectsMenu::reopenLast()
{
    // Called without a dialog: an empty result means the last project is open again, or there was
    // none to open. A failure becomes a notice rather than an alert, for example “/a/b” followed
    // by the error summary and ". My notes are shown."
    const std::optional<Projects::Failure> failure = Projects::instance()->reopenLast();
    if (!failure) {
        tellIfReadOnly();
        return;
    }
    if (ui::Navigator *nav = ui::Navigator::of(m_page)) {
        nav->showNotice(quoted(failure->path) + u' ' + failure->error.summary() +
                        QStringLiteral(". My notes are shown."));
    }
}

void ProjectsMenu::tellIfReadOnly()
{
    const notes::ProjectStore *open = Projects::instance()->openProject();
    // Silent for My notes and for a project that can be written.
    if (!open || !open->isReadOnly())
        return;
    if (ui::Navigator *nav = ui::Navigator::of(m_page)) {
        nav->showNotice(open->name() + QStringLiteral(" is open read-only (") +
                        open->readOnlyReason() + QStringLiteral("): changes cannot be saved."));
    }
}

void ProjectsMenu::showProblem(const QString &title, const QString &path,
                               const notes::ProjectFileError &error)
{
    ui::AlertDialog *alert =
        ui::AlertDialog::inform(m_page, title, quoted(path) + u' ' + error.summary() + u'.');
    // inform() can return null. Then there is no alert to name or fill in.
    if (!alert)
        return;
    alert->setObjectName(QStringLiteral("projectProblem"));
    // Details are added only when the error has any, so the alert does not get an empty details
    // part.
    if (!error.detail().isEmpty())
        alert->setDetails(error.detail());
}

void ProjectsMenu::showReason(const QString &title, const QString &path, const QString &reason)
{
    // Like showProblem, but the reason is already text and is put after a colon instead of a
    // space.
    if (ui::AlertDialog *alert =
            ui::AlertDialog::inform(m_page, title, quoted(path) + u": " + reason + u'.'))
        alert->setObjectName(QStringLiteral("projectProblem"));
}

} // namespace screens
