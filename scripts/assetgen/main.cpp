// Draws the eleven pictures of the app into images/ and its icon into icons/ of the assets
// folder given as the only argument.
#include "Art.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace assetgen;

namespace {

// The icon theme's sizes; the Windows icon takes those up to the largest it can hold.
constexpr std::array<int, 8> kIconSizes{16, 24, 32, 48, 64, 128, 256, 512};
constexpr int kWindowsIconLargest = 256;
const auto kIconName = QStringLiteral("voq");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "voq_assetgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool writePng(const QString &path, const QImage &image)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "voq_assetgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool makeFolder(const QDir &folder)
{
    if (folder.mkpath(QStringLiteral(".")))
        return true;
    std::fprintf(stderr, "voq_assetgen: cannot create %s\n", qPrintable(folder.path()));
    return false;
}

bool drawPictures(const QDir &out)
{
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
        if (!writePng(out.filePath(name + QStringLiteral(".png")), draw()))
            return false;
    }
    return true;
}

bool drawIcons(const QDir &out)
{
    QList<QImage> forWindows;
    for (const int size : kIconSizes) {
        const QImage icon = drawAppIcon(size);
        if (!writePng(out.filePath(QStringLiteral("%1-%2.png").arg(kIconName).arg(size)), icon))
            return false;
        if (size <= kWindowsIconLargest)
            forWindows.append(icon);
    }
    return writeFile(out.filePath(kIconName + QStringLiteral(".svg")), appIconSvg()) &&
           writeFile(out.filePath(kIconName + QStringLiteral(".ico")), windowsIcon(forWindows));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: voq_assetgen ASSETS_FOLDER\n");
        return 2;
    }
    if (!dejaVuAvailable()) {
        std::fprintf(stderr, "voq_assetgen: the font DejaVu Sans is missing (fonts-dejavu-core)\n");
        return 1;
    }
    const QDir assets(args.at(1));
    const QDir images(assets.filePath(QStringLiteral("images")));
    const QDir icons(assets.filePath(QStringLiteral("icons")));
    if (!makeFolder(images) || !makeFolder(icons))
        return 1;
    return drawPictures(images) && drawIcons(icons) ? 0 : 1;
}
