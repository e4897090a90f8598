#include "app/MyApp.h"
#include "platform/SingleInstance.h"
#include "tools/DeviceManager.h"

#include <QApplication>
#include <QScreen>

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

    MyApp window;
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window] { bringToFront(window); });
    if (DeviceManager::isDesktop()) {
        // A comfortable landscape window that fits the screen it opens on.
        const QSize wanted(1280, 800);
        const QSize room = window.screen()->availableSize() * 0.9;
        window.resize(wanted.boundedTo(room));
        window.show();
    } else {
        window.showFullScreen();
    }
    return app.exec();
}
