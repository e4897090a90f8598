// How long the window takes from nothing to its first painted home page, how long a step page
// takes to open, and how much memory the home diagram costs once drawn. Prints one line each.
#include "MyApp.h"
#include "screens/MainScreen.h"
#include "tools/ImageManager.h"
#include "ui/ImageView.h"
#include "ui/Motion.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using screens::MainScreen;
using tools::ImageManager;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    ui::AnimationStyle::ofApplication()->setDuration(0);
    QTextStream out(stdout);
    constexpr int kRuns = 15;

    std::vector<double> firstFrame;
    std::vector<double> stepOpen;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        MyApp window;
        window.resize(1280, 720);
        window.show();
        window.grab(); // lays out and paints everything, as the first frame does
        firstFrame.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        window.home()->goToStepScreen(4);
        window.navigator()->top()->grab();
        stepOpen.push_back(timer.nsecsElapsed() / 1e6);
    }
    out << "first frame of the home page: median " << median(firstFrame) << " ms over " << kRuns
        << " runs\n";
    out << "opening a step page: median " << median(stepOpen) << " ms\n";

    // The diagram is decoded at the size it is shown, not at its natural size.
    MyApp window;
    window.resize(1280, 720);
    window.show();
    window.grab();
    auto *diagram = window.home()->findChild<ui::ImageView *>(QStringLiteral("icon_diagram"));
    const QSize natural = diagram ? diagram->naturalSize() : QSize();
    const QSize shown = diagram ? diagram->pictureRect().size() : QSize();
    out << "home diagram: natural " << natural.width() << "x" << natural.height() << " ("
        << natural.width() * natural.height() * 4 / 1024 << " KiB decoded), shown " << shown.width()
        << "x" << shown.height() << " (" << shown.width() * shown.height() * 4 / 1024
        << " KiB decoded)\n";
    return 0;
}
