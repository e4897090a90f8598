#include "MyApp.h"
#include "tools/DeviceManager.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);

    MyApp window;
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
