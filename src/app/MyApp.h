#pragma once

#include "platform/OperatingSystem.h"
#include "screens/DeviceManager.h"

#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>

class QApplication;
class QDragEnterEvent;
class QDropEvent;
class QSessionManager;
class QIcon;
namespace notes {
class Projects;
}
namespace screens {
class MainScreen;
}

namespace ui {
class Navigator;
}

// The application: its theme and locale, and the one window, which holds the page stack with
// the home page at its bottom. It owns the notes layer and the end of the program: however the
// program ends, saveBeforeExit() writes what is still on its way while everything is there.
class MyApp : public QWidget, public screens::SystemSource {
    Q_OBJECT
public:
    static constexpr auto kSaveFailedText = "Your notes could not be saved to disk.";
    // The name the desktop shows: the menu entry's, the installer's, the end of every window title.
    static constexpr auto kAppName = "VOQ Guide";
    // The smallest window a desktop lets the user make: every page keeps its layout down to it,
    // each label clear of the controls beside it. (A phone's window is its screen.)
    static constexpr QSize kMinimumSize{360, 360};

    // Theme, locale and fonts for the whole process, and what the desktop knows it by (its icon
    // and the desktop entry it belongs to); call once, before any widget exists.
    static void applyTheme(QApplication &app);
    // The icon, at every size drawn for it.
    static QIcon appIcon();

    // `system`: the one its pages are laid out for, when not the one it runs on (a phone's, say).
    explicit MyApp(QWidget *parent = nullptr,
                   std::optional<platform::OperatingSystem> system = std::nullopt);
    ~MyApp() override;

    platform::OperatingSystem operatingSystem() const override;

    ui::Navigator *navigator() const { return m_navigator; }
    screens::MainScreen *home() const;

    // As the program starts: the project open when it last ended, then `file` when one was
    // given (the command line's project file).
    void openAtStart(const QString &file = {});
    // Opens the project file at `path` (a later start's request, a file dropped on the window).
    // While a dialog or the drawer lies over the pages it waits for them to close, so that notes
    // being typed are saved to the project they were opened from.
    void openProjectFile(const QString &path);

    // The end of the program, the one place for it: every save still on its way reaches its
    // file now (the open project's, My notes'). Called when the event loop ends (the window
    // closed, Ctrl+Q, a termination signal, the window destroyed from outside), before a logout
    // ends the session, and when the display goes, where Qt ends the program with exit() from
    // inside the event loop; a later call finds nothing left to write.
    void saveBeforeExit();

Q_SIGNALS:
    // The window is going: nothing held it back, or the user answered the question about
    // unsaved notes with Save or Discard.
    void closing();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A project file dropped on the window opens as a later start's does; only one local file
    // ending in ".voq" is taken.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // A notes dialog holding edits asks first; Cancel keeps the window open with the dialog as
    // it was.
    void closeEvent(QCloseEvent *event) override;

private:
    // Logging out: the same question, while the session manager waits for the answer.
    void commitData(QSessionManager &manager);

    // Names the page the user sees (the topmost full page, whatever overlay lies on it) and
    // the open project.
    void updateWindowTitle();
    void openPendingProject();

    // The notes layer: made before the pages, which show it, and gone after them. Null when the
    // program made its own before the window (a test that keeps its notes across windows).
    std::unique_ptr<notes::Projects> m_notes;
    // Widgets.
    ui::Navigator *m_navigator;
    // State.
    std::optional<platform::OperatingSystem> m_system;
    bool m_leaveAnswered = false; // Save or Discard: the window goes without asking again
    QString m_pendingProject;
};
