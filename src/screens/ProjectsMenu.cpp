#include "screens/ProjectsMenu.h"

#include "platform/ProjectFile.h"
#include "screens/AboutBox.h"
#include "screens/RenameProjectDialog.h"
#include "screens/ShowInFolder.h"
#include "tools/Projects.h"
#include "ui/AlertDialog.h"
#include "ui/Navigator.h"
#include "ui/TitleMenuButton.h"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QStandardPaths>

using tools::Projects;

namespace screens {

namespace {

QString quoted(const QString &path)
{
    return u'\u201C' + QDir::toNativeSeparators(path) + u'\u201D';
}

// A recent project's folder as a file manager's path bar shows it: under the home folder as
// "~/…" on the systems that write it so, which keeps the menu narrow and the same for every user.
QString shownFolder(const QString &folder)
{
#if defined(Q_OS_WIN)
    return QDir::toNativeSeparators(folder);
#else
    const QString home = QDir::homePath();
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

class SystemDialogs final : public ProjectDialogs {
public:
    std::optional<QString> askName(QWidget *parent, const QString &caption,
                                   const QString &suggested) override
    {
        bool ok = false;
        const QString name =
            QInputDialog::getText(parent, caption, QStringLiteral("Name of the project:"),
                                  QLineEdit::Normal, suggested, &ok);
        if (!ok)
            return std::nullopt;
        return name;
    }
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested) override
    {
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(fileFilter());
        dialog.setDefaultSuffix(platform::ProjectFile::kSuffix.toString());
        dialog.selectFile(suggested);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
    }
    QString openFileName(QWidget *parent, const QString &caption, const QString &directory) override
    {
        return QFileDialog::getOpenFileName(parent, caption, directory,
                                            fileFilter() + QStringLiteral(";;All files (*)"));
    }
};

} // namespace

std::unique_ptr<ProjectDialogs> ProjectDialogs::system()
{
    return std::make_unique<SystemDialogs>();
}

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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Under the control, its trailing edge on the control's: the menu stays on the window.
    const QSize size = menu->sizeHint();
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width(), m_button->height()));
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
    if (projects->openProject()) {
        menu->addSeparator();
        add(QStringLiteral("Rename project\u2026"), QStringLiteral("renameProject"),
            [this] { renameProject(); });
        add(QStringLiteral("Show project file in folder"), QStringLiteral("showProjectFile"),
            [this] { showProjectFile(); });
    }
    const QList<tools::RecentProject> recent = projects->recent();
    const QString openPath =
        projects->openProject() ? projects->openProject()->filePath() : QString();
    if (!recent.isEmpty())
        menu->addSection(QStringLiteral("Recent projects"));
    // One of them, or My notes, is what is open: marked as one choice among others.
    auto *open = new QActionGroup(menu);
    open->setExclusive(true);
    for (int i = 0; i < recent.size(); ++i) {
        const tools::RecentProject &entry = recent.at(i);
        const QFileInfo file(entry.path);
        const QString folder = shownFolder(file.absolutePath());
        const QString name = entry.name.isEmpty() ? file.completeBaseName() : entry.name;
        const QString objectName = QStringLiteral("recent%1").arg(i + 1);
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
    if (const platform::ProjectStore *open = Projects::instance()->openProject())
        return QFileInfo(open->filePath()).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<std::pair<QString, QString>> ProjectsMenu::askNameAndFile(const QString &caption)
{
    const std::optional<QString> name = m_dialogs->askName(m_page, caption, {});
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    const QString path = m_dialogs->saveFileName(
        m_page, caption,
        QDir(defaultFolder()).filePath(Projects::safeFileName(*name) + QStringLiteral(".voq")));
    if (path.isEmpty())
        return std::nullopt;
    return std::pair(name->trimmed(), path);
}

void ProjectsMenu::newProject()
{
    const auto asked = askNameAndFile(QStringLiteral("New project"));
    if (!asked)
        return;
    const auto &[name, path] = *asked;
    const QString reason = Projects::instance()->create(path, name);
    if (!reason.isEmpty())
        showProblem(QStringLiteral("The project could not be created"), path, reason);
}

void ProjectsMenu::openProject()
{
    const QString path =
        m_dialogs->openFileName(m_page, QStringLiteral("Open project"), defaultFolder());
    if (!path.isEmpty())
        openFile(path);
}

void ProjectsMenu::saveMyNotesAsProject()
{
    const auto asked = askNameAndFile(QStringLiteral("Save my notes as a project"));
    if (!asked)
        return;
    const QString path = asked->second;
    Projects::instance()
        ->saveMyNotesAs(path, asked->first)
        .then(this, [this, path](const QString &reason) {
            if (!reason.isEmpty())
                showProblem(QStringLiteral("My notes could not be saved as a project"), path,
                            reason);
        });
}

void ProjectsMenu::renameProject()
{
    const platform::ProjectStore *open = Projects::instance()->openProject();
    if (!open)
        return;
    RenameProjectDialog *dialog = RenameProjectDialog::ask(m_page, open->name());
    if (!dialog)
        return;
    connect(dialog, &RenameProjectDialog::renameChosen, this,
            [this](const QString &name, bool renameFile) {
                const platform::ProjectStore *renamed = Projects::instance()->openProject();
                const QString path = renamed ? renamed->filePath() : QString();
                const QString reason = Projects::instance()->rename(name, renameFile);
                if (!reason.isEmpty())
                    showProblem(QStringLiteral("The project could not be renamed"), path, reason);
            });
}

void ProjectsMenu::showProjectFile()
{
    if (const platform::ProjectStore *open = Projects::instance()->openProject())
        showInFolder(QFileInfo(open->filePath()).absolutePath());
}

void ProjectsMenu::openFile(const QString &path)
{
    const QString reason = Projects::instance()->open(path);
    if (!reason.isEmpty()) {
        showProblem(QStringLiteral("The project could not be opened"), path, reason);
        return;
    }
    tellIfReadOnly();
}

void ProjectsMenu::reopenLast()
{
    const std::optional<Projects::Failure> failure = Projects::instance()->reopenLast();
    if (!failure) {
        tellIfReadOnly();
        return;
    }
    if (ui::Navigator *nav = ui::Navigator::of(m_page)) {
        nav->showNotice(quoted(failure->path) + QStringLiteral(" could not be opened: ") +
                        failure->reason + QStringLiteral(". My notes are shown."));
    }
}

void ProjectsMenu::tellIfReadOnly()
{
    const platform::ProjectStore *open = Projects::instance()->openProject();
    if (!open || !open->isReadOnly())
        return;
    if (ui::Navigator *nav = ui::Navigator::of(m_page)) {
        nav->showNotice(open->name() + QStringLiteral(" is open read-only (") +
                        open->readOnlyReason() + QStringLiteral("): changes cannot be saved."));
    }
}

void ProjectsMenu::showProblem(const QString &title, const QString &path, const QString &reason)
{
    if (ui::AlertDialog *alert =
            ui::AlertDialog::inform(m_page, title, quoted(path) + u": " + reason + u'.'))
        alert->setObjectName(QStringLiteral("projectProblem"));
}

} // namespace screens
