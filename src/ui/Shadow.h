#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace ui {

// Soft shadows under rounded shapes, laid as a nine-slice of one small blur per radius, elevation
// and colour, kept in the pixmap cache: a blur on every repaint (as a graphics effect does) would
// cost far more than the widgets it decorates.
class Shadow {
public:
    // How far the shadow of a shape with this elevation reaches beyond the shape.
    static int extent(qreal elevation);
    // Whether the shape itself is painted opaque over its shadow.
    enum class Shape { Translucent, Opaque };

    // Paints the shadow of a rounded rectangle `shape` (in the painter's coordinates). Under an
    // opaque shape the part that the shape hides is left out: on a large surface it is most of
    // the shadow's pixels, and every one of them would be blended only to be painted over.
    static void paint(QPainter &painter, const QRectF &shape, qreal radius, qreal elevation,
                      const QColor &color, Shape kind = Shape::Translucent);
};

} // namespace ui
