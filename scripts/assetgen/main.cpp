// Draws the eleven pictures of the app into the folder given as the only argument.
#include "Art.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace assetgen;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: voq_assetgen OUTPUT_FOLDER\n");
        return 2;
    }
    if (!dejaVuAvailable()) {
        std::fprintf(stderr, "voq_assetgen: the font DejaVu Sans is missing (fonts-dejavu-core)\n");
        return 1;
    }
    const QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "voq_assetgen: cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }

    std::vector<std::pair<QString, std::function<QImage()>>> pictures{
        {QStringLiteral("icon_diagram"), drawDiagram},
        {QStringLiteral("icon_current_start_arrow"), [] { return drawStartArrow(true); }},
        {QStringLiteral("icon_current_end_arrow"), [] { return drawEndArrow(true); }},
        {QStringLiteral("icon_desired_start_arrow"), [] { return drawStartArrow(false); }},
        {QStringLiteral("icon_desired_end_arrow"), [] { return drawEndArrow(false); }},
    };
    for (const Step &step : steps())
        pictures.emplace_back(QStringLiteral("icon_diagram_") + step.title.toLower(),
                              [&step] { return drawStepPicture(step); });

    for (const auto &[name, draw] : pictures) {
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!draw().save(path, "PNG")) {
            std::fprintf(stderr, "voq_assetgen: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
