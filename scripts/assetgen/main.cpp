// Draws the eleven pictures of the app into images/ and its icon into icons/ of the assets
// folder given as the only argument.
#include "Art.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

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

// The sizes in device pixels at which the pages show each kind of picture in the windows people
// mostly see: the window the app opens (1280×800) and the gallery's (1280×720, 720×1280, a
// phone's 844×390), at 100%, and the desktop ones at 200% too. A picture is drawn beside its own
// file at each of these sizes smaller than the file: a page then reads a small file where it
// would have decoded a large one only to shrink it. Any other size is shrunk from the smallest
// file that covers it, so a size missing from here costs time, never looks.
const std::vector<QSize> kDiagramSizes{{680, 170}, {804, 201}, {1040, 260}, {2080, 520}};
const std::vector<QSize> kArrowSizes{{33, 334},   {66, 664},   {74, 744},
                                     {122, 1224}, {132, 1328}, {148, 1488}};
const std::vector<QSize> kStepPictureSizes{{229, 229}, {464, 464}, {559, 559}, {639, 639}};

// The picture in `path` at each of `sizes` smaller than it, as `name@WxH.png` beside it. Each is
// the picture as the app's image view shrinks it, by the same reader, so a page shown at one of
// these sizes looks exactly as it would from the full picture.
bool writeRenditions(const QString &path, const std::vector<QSize> &sizes)
{
    const QFileInfo file(path);
    const QSize full = QImageReader(path).size();
    for (const QSize &size : sizes) {
        if (size.width() >= full.width() || size.height() >= full.height())
            continue;
        QImageReader reader(path);
        reader.setScaledSize(size);
        const QImage image = reader.read();
        const QString name = QStringLiteral("%1@%2x%3.png")
                                 .arg(file.completeBaseName())
                                 .arg(size.width())
                                 .arg(size.height());
        if (image.isNull() || !writePng(file.dir().filePath(name), image))
            return false;
    }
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
    struct Picture {
        QString name;
        std::function<QImage()> draw;
        const std::vector<QSize> &sizes;
    };
    std::vector<Picture> pictures{
        {QStringLiteral("icon_diagram"), drawDiagram, kDiagramSizes},
        {QStringLiteral("icon_current_start_arrow"), [] { return drawStartArrow(true); },
         kArrowSizes},
        {QStringLiteral("icon_current_end_arrow"), [] { return drawEndArrow(true); }, kArrowSizes},
        {QStringLiteral("icon_desired_start_arrow"), [] { return drawStartArrow(false); },
         kArrowSizes},
        {QStringLiteral("icon_desired_end_arrow"), [] { return drawEndArrow(false); }, kArrowSizes},
    };
    for (const Step &step : steps())
        pictures.push_back({QStringLiteral("icon_diagram_") + step.title.toLower(),
                            [&step] { return drawStepPicture(step); }, kStepPictureSizes});

    // Renditions of an earlier run at sizes no longer listed would still be found and shown.
    for (const QString &old : out.entryList({QStringLiteral("*@*.png")}, QDir::Files))
        QFile::remove(out.filePath(old));
    for (const Picture &picture : pictures) {
        const QString path = out.filePath(picture.name + QStringLiteral(".png"));
        if (!writePng(path, picture.draw()) || !writeRenditions(path, picture.sizes))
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
