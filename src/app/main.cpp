#include "app/FirstPaint.h"
#include "app/MyApp.h"
#include "app/TerminationSignals.h"
#include "app/WindowGeometry.h"
#include "platform/CommandLine.h"
#include "platform/NativeWindowWatch.h"
#include "platform/SingleInstance.h"
#include "screens/DeviceManager.h"

#include <QApplication>
#include <QMessageBox>

using screens::DeviceManager;

namespace {

// A later start of the program lands here: the one window comes back from the task bar and
// to the front.
void bringToFront(QWidget &window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

// The running copy holds the lock but did not take the request in time (stopped, or hung).
void showNotAnswering()
{
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(MyApp::kAppName),
                    QStringLiteral("VOQ Guide is already running but not answering."));
    box.setInformativeText(QStringLiteral("Wait for it, or end it, then start VOQ Guide again."));
    box.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // The program reads one argument, a project file. Qt would read its own options from the
    // command line (-reverse mirrors the whole interface, -platform picks another window
    // system): it gets only the program's name. Both outlive the application object.
    const QString projectFile = platform::projectArgument(argc, argv);
    char fallbackName[] = "voq";
    char *programName = argc > 0 && argv[0] ? argv[0] : fallbackName;
    int qtArgc = 1;
    char *qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);

    // One window per user: a later start brings the running one forward, hands it its project
    // file, and saves nothing. The lock is taken now, later starts' requests once the window is
    // up (below): until then a later start retries, as it does against a copy still starting.
    platform::SingleInstance instance;
    switch (instance.claim(projectFile, platform::SingleInstance::Listening::Later)) {
    case platform::SingleInstance::Role::Other:
        return 0;
    case platform::SingleInstance::Role::Unresponsive:
        showNotAnswering();
        return 1;
    case platform::SingleInstance::Role::First:
    case platform::SingleInstance::Role::Unguarded:
        break;
    }

    MyApp::applyTheme(app);
    // A save still on its way to the disk is written before a signal ends the program.
    app::quitOnTerminationSignals(&app);

    MyApp window;
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window](const QString &file) {
                         bringToFront(window);
                         if (!file.isEmpty())
                             window.openProjectFile(file);
                     });
    // The first frame shows the home page; the last project (read whole, however large) and
    // the request server come right after it. The project opens first, so that a file a later
    // start hands over is opened after it, not under it.
    app::afterFirstPaint(&window, [&window, &instance, projectFile] {
        window.openAtStart(projectFile);
        instance.startListening();
    });
    // A window destroyed from outside leaves nothing for a later start to bring forward: quit,
    // as closing it would, rather than go on holding the lock without it.
    const platform::NativeWindowWatch windowWatch(
        [&window] { return quintptr(window.internalWinId()); }, [] { QCoreApplication::quit(); });
    if (DeviceManager::isDesktop()) {
        app::WindowGeometry::restore(window);
        QObject::connect(&window, &MyApp::closing, &window,
                         [&window] { app::WindowGeometry::save(window); });
        // A signal quits with the window still up.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
            if (window.isVisible())
                app::WindowGeometry::save(window);
        });
        window.show();
    } else {
        window.showFullScreen();
    }
    return app.exec();
}
