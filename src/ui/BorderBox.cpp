#include "ui/BorderBox.h"

namespace ui {

BorderBox::BorderBox(const QColor &color, int width, qreal radius, QWidget *parent)
    : Card(parent)
{
    setBackground(Qt::transparent);
    setElevation(0);
    setRadius(radius);
    setBorder(color, width);
}

void BorderBox::setContent(QWidget *content, int padding)
{
    const int m = borderWidth() + padding;
    Card::setContent(content, QMargins(m, m, m, m));
}

} // namespace ui
