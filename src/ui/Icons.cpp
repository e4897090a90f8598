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
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        m_draw(*painter);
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

} // namespace ui
