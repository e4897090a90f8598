#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QMenu;
class QWidget;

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

    // A project's name, `suggested` offered first; nothing when cancelled.
    virtual std::optional<QString> askName(QWidget *parent, const QString &caption,
                                           const QString &suggested) = 0;
    // Where to keep a new project file, `suggested` (a full path) offered first; ".voq" is added
    // to a name typed without it. The empty text when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption,
                                 const QString &suggested) = 0;
    // A project file to open, starting in `directory`; the empty text when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption,
                                 const QString &directory) = 0;

    // The system's name box and file dialogs.
    static std::unique_ptr<ProjectDialogs> system();
};

// The menu of the home page's projects control, and what its entries do: a new project, another
// one, My notes copied into a project, the open project renamed or shown in its folder, the
// recent projects, My notes, and the About box.
// Whatever cannot be done is said in an alert naming the file and the reason; the project that was
// open then stays open.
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

    void newProject();
    void openProject();
    void saveMyNotesAsProject();
    // Asks for the open project's new name, and whether its file is to take it too.
    void renameProject();
    // The system's file manager shows the folder that holds the open project's file.
    void showProjectFile();
    // Opens the project file at `path`, saying in an alert why when it cannot, and in a notice
    // when it opens read-only.
    void openFile(const QString &path);
    // At start: the project open when the program last ended; when it cannot be opened, a
    // notice names the file and the reason, and My notes are shown.
    void reopenLast();

private:
    QMenu *buildMenu();
    // The new project's name, then where to keep it; nothing when either is cancelled.
    std::optional<std::pair<QString, QString>> askNameAndFile(const QString &caption);
    void showProblem(const QString &title, const QString &path, const QString &reason);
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
