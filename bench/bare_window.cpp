// The reference of the start-up benchmark: the least a Qt Widgets program shows, one label in a
// window the size of the app's. The benchmark has Qt load the same first-paint probe into it as
// into the app (probe/).
#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("VOQ Guide"));
    window.resize(QSize(1280, 800).boundedTo(window.screen()->availableSize() * 0.9));
    window.show();
    return app.exec();
}
