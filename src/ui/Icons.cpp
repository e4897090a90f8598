/*
 * Builds each icon as a lambda that draws on a 24×24 grid and wraps it in PathIconEngine, which
 * scales the painter to the rect asked for and runs the lambda. Pixmaps are made by painting into
 * a transparent pixmap of the requested size. scaledPixmap multiplies that size by the scale
 * factor, so dense screens get pixels drawn at full resolution rather than enlarged. Each lambda
 * captures its colour by value, so an icon keeps the colour it was made with.
 */
#include "ui/Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace ui {

namespace {

// Draws on a 24×24 design grid, scaled to whatever size is asked for.
class PathIconEngine : public QIconEngine {
public:
    using Draw = std::function<void(QPainter &)>;
    explicit PathIconEngine(Draw draw)
        : m_draw(std::move(draw))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Translate, then scale: a 48×48 rect at (10, 10) maps grid point (12, 12) to (34, 34).
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        m_draw(*painter);
        // save and restore leave the caller's transform and render hints as they were.
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // For a 24×24 request at scale 2, a 48×48 pixmap is drawn and marked with ratio 2, so it
        // still lays out as 24×24 logical pixels.
        QPixmap pm = pixmap(size * scale, mode, state);
        pm.setDevicePixelRatio(scale);
        return pm;
    }
    QIconEngine *clone() const override { return new PathIconEngine(m_draw); }

private:
    Draw m_draw;
};

QIcon make(PathIconEngine::Draw draw)
{
    return QIcon(new PathIconEngine(std::move(draw)));
}

} // namespace

QIcon Icons::close(const QColor &color)
{
    return make([color](QPainter &p) {
        // Square caps extend each 12-unit diagonal by half the pen width at both ends.
        QPen pen(color, 2.0, Qt::SolidLine, Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon Icons::menu(const QColor &color)
{
    return make([color](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Three bars 2 units high at y 6, 11 and 16 leave 3-unit gaps between them.
        for (qreal y : {6.0, 11.0, 16.0})
            p.drawRect(QRectF(3, y, 18, 2));
    });
}

QIcon Icons::dropDownCircle(const QColor &color)
{
    return make([color](QPainter &p) {
        // A filled circle with the arrow cut out of it, so the button colour shows through.
        QPainterPath circle;
        circle.addEllipse(QRectF(2, 2, 20, 20));
        QPainterPath arrow;
        arrow.moveTo(7, 10);
        arrow.lineTo(17, 10);
        arrow.lineTo(12, 15);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(circle.subtracted(arrow));
    });
}

QIcon Icons::print(const QColor &color)
{
    return make([color](QPainter &p) {
        // The body, with a slot where the sheet comes out and a light cut into it.
        QPainterPath body;
        body.addRoundedRect(QRectF(2, 8, 20, 10), 2, 2);
        QPainterPath slot;
        // The slot runs past the body's bottom edge at 18, so subtracting it opens the body's
        // lower middle entirely.
        slot.addRect(QRectF(5.5, 12.5, 13, 10));
        QPainterPath light;
        light.addEllipse(QPointF(18.5, 10.75), 1, 1);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(body.subtracted(slot).subtracted(light));
        // The sheet going in at the top and the printed one coming out.
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF(
            {QPointF(6.75, 8), QPointF(6.75, 3.25), QPointF(17.25, 3.25), QPointF(17.25, 8)}));
        p.drawRect(QRectF(7.25, 14, 9.5, 6.75));
        p.drawLine(QPointF(9.5, 16.5), QPointF(14.5, 16.5));
        p.drawLine(QPointF(9.5, 18.5), QPointF(13, 18.5));
    });
}

namespace {
// A sheet with its top right corner folded over, as an outline.
void drawSheet(QPainter &p, const QColor &color)
{
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The right edge starts 4.5 units below the top, where the fold's diagonal from (14.5, 2.75)
    // meets it. The polyline then draws the fold's two inner edges.
    p.drawPolygon(QPolygonF({QPointF(5, 2.75), QPointF(14.5, 2.75), QPointF(19, 7.25),
                             QPointF(19, 21.25), QPointF(5, 21.25)}));
    p.drawPolyline(QPolygonF({QPointF(14.5, 2.75), QPointF(14.5, 7.25), QPointF(19, 7.25)}));
}
} // namespace

QIcon Icons::pdfFile(const QColor &color)
{
    return make([color](QPainter &p) {
        drawSheet(p, color);
        // Three block letters on a 2×3 grid of strokes each, so no font is needed.
        p.setPen(QPen(color, 1.25, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        // The letters span 6 units from top to bottom. mid is halfway, giving the P's bowl and the
        // F's middle bar.
        const qreal top = 11.5;
        const qreal bottom = 17.5;
        const qreal mid = 14.5;
        // P
        p.drawPolyline(QPolygonF({QPointF(7, bottom), QPointF(7, top), QPointF(9.25, top),
                                  QPointF(9.25, mid), QPointF(7, mid)}));
        // D
        QPainterPath d;
        d.moveTo(10.75, top);
        d.lineTo(11.75, top);
        // Control points at x 13.75 bulge the D's right side out between its corners at x 11.75.
        d.cubicTo(13.75, top, 13.75, bottom, 11.75, bottom);
        d.lineTo(10.75, bottom);
        d.closeSubpath();
        p.drawPath(d);
        // F
        p.drawPolyline(QPolygonF({QPointF(17.25, top), QPointF(15, top), QPointF(15, bottom)}));
        p.drawLine(QPointF(15, mid), QPointF(16.75, mid));
    });
}

QIcon Icons::markdownFile(const QColor &color)
{
    return make([color](QPainter &p) {
        // A frame holding an M and an arrow pointing down.
        p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.75, 5.75, 20.5, 12.5), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 15.5), QPointF(5, 8.5), QPointF(7.75, 11.5),
                                  QPointF(10.5, 8.5), QPointF(10.5, 15.5)}));
        // The shaft stops at 14, inside the filled head that spans 12.25 to 15.75, so the two join
        // without a gap.
        p.drawLine(QPointF(16, 8.5), QPointF(16, 14));
        QPainterPath head;
        head.moveTo(13, 12.25);
        head.lineTo(19, 12.25);
        head.lineTo(16, 15.75);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(head);
    });
}

QIcon Icons::copy(const QColor &color)
{
    return make([color](QPainter &p) {
        // Two sheets, the front one hiding a corner of the one behind.
        const QRectF front(8.75, 6.75, 11.5, 14.5);
        const QRectF back(3.75, 2.75, 11.5, 14.5);
        QPainterPathStroker stroker;
        stroker.setWidth(1.5);
        QPainterPath backOutline;
        backOutline.addRoundedRect(back, 1.5, 1.5);
        QPainterPath hidden;
        // The front sheet is grown by 1.5 units on each side. Its stroke reaches 0.75 beyond its
        // rect, so the back outline stops 0.75 short of it, leaving a visible gap.
        hidden.addRect(front.adjusted(-1.5, -1.5, 1.5, 1.5));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The back outline becomes a filled 1.5-wide stroke so path subtraction can clip it, which
        // a pen-drawn outline cannot be.
        p.drawPath(stroker.createStroke(backOutline).subtracted(hidden));
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(front, 1.5, 1.5);
    });
}

} // namespace ui
