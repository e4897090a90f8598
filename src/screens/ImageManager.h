#pragma once

#include "ui/ImageView.h"

#include <QString>

namespace screens {

// Makes the image elements of the pictures that ship inside the program.
class ImageManager {
public:
    ImageManager() = delete;

    // "assets/images/" + name + ".png", the name used as it stands.
    static QString assetPath(const QString &name);
    // The home page's diagram, at its natural size (shrunk to fit, never enlarged, centred).
    static ui::ImageView *getAssetImage(QWidget *parent = nullptr);
    // The named picture, stretched to fill the box it is given.
    static ui::ImageView *getAssetFillImage(const QString &name, QWidget *parent = nullptr);
};

} // namespace screens
