#pragma once

#include "ui/Card.h"

namespace ui {

// A card that is only its border: a coloured, rounded line with no fill and no elevation, so what
// lies below shows through; its content sits inside the border.
class BorderBox : public Card {
    Q_OBJECT
public:
    BorderBox(const QColor &color, int width, qreal radius, QWidget *parent = nullptr);

    // Lays `content` out inside the border with `padding` between the two.
    void setContent(QWidget *content, int padding);
};

} // namespace ui
