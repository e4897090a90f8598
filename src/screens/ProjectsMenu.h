#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace notes {
class ProjectFileError;
}
namespace ui {
class TitleMenuButton;
}

namespace screens {

// The questions the projects menu puts to the user. The home page holds its own, so a test can
// answer them without a dialog on screen.
class ProjectDialogs {
public:
    ProjectDialogs() = default;
    virtual ~ProjectDialogs() = default;
    Q_DISABLE_COPY_MOVE(ProjectDialogs)

    // A folder for a new project, starting in `folder`; the empty text when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &caption,
                                 const QString &folder) = 0;
    // A project file to open, starting in `directory`; the empty text when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption,
                                 const QString &directory) = 0;

    // The system's folder and file dialogs.
    static std::unique_ptr<ProjectDialogs> system();
};

// The menu of the home page's projects control, and what its entries do: a new project, another
// one, My notes copied into a project, the open project renamed or shown in its folder, the
// recent projects, My notes, and the About box.
// Whatever cannot be done is said in an alert naming the file and what it is or is not, the
// technical reason under "Details"; the project that was open then stays open.
class ProjectsMenu : public QObject {
    Q_OBJECT
public:
    // `page`: the home page, over which the dialogs and alerts open; `button`: the control the
    // menu drops from, which shows the open project's name.
    ProjectsMenu(QWidget *page, ui::TitleMenuButton *button);
    ~ProjectsMenu() override;

    void setDialogs(std::unique_ptr<ProjectDialogs> dialogs);
    // Opens the menu under the control; it deletes itself when it closes.
    QMenu *popup();

    // Ask for the name and the folder in the app's own dialog, then make the file.
    void newProject();
    void openProject();
    void saveMyNotesAsProject();
    // Asks for the open project's new name, and whether its file is to take it too.
    void renameProject();
    // The system's file manager shows the folder that holds the open project's file.
    void showProjectFile();
    // Opens the project file at `path`. Whoever opens one through Projects::open(), the menu
    // says in an alert why when it cannot, and in a notice when it opens read-only.
    void openFile(const QString &path);
    // At start: the project open when the program last ended; when it cannot be opened, a
    // notice names the file and the reason, and My notes are shown.
    void reopenLast();

private:
    QMenu *buildMenu();
    // The new project's name and file, asked over the home page; `make` runs once they are
    // chosen, after the dialog closed.
    void askNameAndFile(const QString &title, const QString &acceptText,
                        const std::function<void(const QString &name, const QString &path)> &make);
    void showProblem(const QString &title, const QString &path,
                     const notes::ProjectFileError &error);
    // What went wrong is already said in plain words: there is no technical part to hide.
    void showReason(const QString &title, const QString &path, const QString &reason);
    void tellIfReadOnly();
    QString defaultFolder() const;
    void updateButton();

    // Widgets.
    QPointer<QWidget> m_page;
    ui::TitleMenuButton *m_button;
    // State.
    std::unique_ptr<ProjectDialogs> m_dialogs;
};

} // namespace screens
