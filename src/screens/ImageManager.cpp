/*
 * Makes image views of pictures compiled into the program: assetPath gives a picture's relative
 * path, resourcePath roots it in the resources, and each factory wraps that in an ImageView named
 * after the picture.
 */
#include "screens/ImageManager.h"

namespace screens {

QString ImageManager::assetPath(const QString &name)
{
    return QStringLiteral("assets/images/") + name + QStringLiteral(".png");
}

namespace {
// The pictures are compiled in as resources under the same relative path.
QString resourcePath(const QString &name)
{
    // For example, "icon_diagram" becomes ":/assets/images/icon_diagram.png".
    return QStringLiteral(":/") + ImageManager::assetPath(name);
}
} // namespace

ui::ImageView *ImageManager::getAssetImage(QWidget *parent)
{
    auto *image = new ui::ImageView(resourcePath(QStringLiteral("icon_diagram")),
                                    ui::ImageView::Mode::Natural, parent);
    image->setObjectName(QStringLiteral("icon_diagram"));
    return image;
}

ui::ImageView *ImageManager::getAssetFillImage(const QString &name, QWidget *parent)
{
    auto *image = new ui::ImageView(resourcePath(name), ui::ImageView::Mode::Fill, parent);
    image->setObjectName(name);
    return image;
}

} // namespace screens
