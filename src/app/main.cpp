#include "app/FirstPaintProbe.h"
#include "app/MyApp.h"
#include "app/TerminationSignals.h"
#include "app/WindowGeometry.h"
#include "platform/SingleInstance.h"
#include "tools/DeviceManager.h"

#include <QApplication>

using tools::DeviceManager;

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

} // namespace

int main(int argc, char *argv[])
{
    // The program reads no command line, and Qt would read its own options from it (-reverse
    // mirrors the whole interface, -platform picks another window system): it gets only the
    // program's name. Both outlive the application object.
    char fallbackName[] = "voq";
    char *programName = argc > 0 && argv[0] ? argv[0] : fallbackName;
    int qtArgc = 1;
    char *qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);

    // A second copy would keep its own copy of the notes and overwrite the first one's saves.
    platform::SingleInstance instance;
    if (instance.claim() == platform::SingleInstance::Role::Other)
        return 0;

    MyApp::applyTheme(app);
    // A save still on its way to the disk is written before a signal ends the program.
    app::quitOnTerminationSignals(&app);

    MyApp window;
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window] { bringToFront(window); });
    app::FirstPaintProbe::watchIfAsked(&window);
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
