#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace ui {

// Soft shadows under rounded shapes, blurred once per size and kept in a cache: a blur on every
// repaint (as a graphics effect does) would cost far more than the widgets it decorates.
class Shadow {
public:
    // How far the shadow of a shape with this elevation reaches beyond the shape.
    static int extent(qreal elevation);
    // Paints the shadow of a rounded rectangle `shape` (in the painter's coordinates).
    static void paint(QPainter &painter, const QRectF &shape, qreal radius, qreal elevation,
                      const QColor &color);
};

} // namespace ui
