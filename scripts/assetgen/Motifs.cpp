// Simple icon-like motifs, one per step, drawn with paths only. Each is designed on a
// 400 x 400 grid around its centre and scaled to the circle it sits in.
#include "Art.h"

#include <QPainter>
#include <QPolygonF>
#include <QtMath>

#include <numbers>

namespace assetgen {

namespace {

constexpr qreal kGrid = 200;
constexpr QRgb kFlame = 0xFFFFD54F;

// Discover: a magnifier, looking for needs.
void magnifier(QPainter &p, const QColor &ink, const QColor &ground)
{
    const QPointF lens(-30, -30);
    p.setPen(QPen(ink, 46, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(45, 45), QPointF(118, 118));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(lens, 100, 100);
    p.setBrush(ground);
    p.drawEllipse(lens, 70, 70);
    // A glint on the glass.
    p.setPen(QPen(ink, 14, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(lens.x() - 46, lens.y() - 46, 92, 92), 100 * 16, 60 * 16);
    p.setPen(Qt::NoPen);
}

// Define: a target with an arrow in its centre, the problem pinned down.
void target(QPainter &p, const QColor &ink, const QColor &ground)
{
    const std::array<qreal, 5> radii{135, 104, 73, 42, 16};
    for (size_t i = 0; i < radii.size(); ++i) {
        p.setBrush(i % 2 == 0 ? ink : ground);
        p.drawEllipse(QPointF(0, 0), radii[i], radii[i]);
    }
    // The arrow, outlined in the ground colour so it stands out from the white rings.
    const QPointF tail(128, -128);
    const QPointF tip(6, -6);
    for (const auto &[colour, width] : {std::pair{ground, 30.0}, std::pair{ink, 14.0}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(tip, tail);
        p.drawLine(tail, tail + QPointF(-8, -40));
        p.drawLine(tail, tail + QPointF(40, 8));
    }
    p.setPen(Qt::NoPen);
}

// Frame: the corner marks of a viewfinder around a small landscape, the context in view.
void viewfinder(QPainter &p, const QColor &ink, const QColor &)
{
    constexpr qreal e = 112;
    constexpr qreal arm = 62;
    p.setPen(QPen(ink, 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (const QPointF corner : {QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)}) {
        const QPointF c(corner.x() * e, corner.y() * e);
        p.drawPolyline(
            QPolygonF({c - QPointF(0, corner.y() * arm), c, c - QPointF(corner.x() * arm, 0)}));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(36, -42), 20, 20);
    p.drawPolygon(QPolygonF(
        {QPointF(-78, 66), QPointF(-28, -8), QPointF(4, 34), QPointF(30, 6), QPointF(78, 66)}));
}

// Ideate: a light bulb with rays, an idea.
void bulb(QPainter &p, const QColor &ink, const QColor &ground)
{
    const QPointF glass(0, -38);
    QPainterPath body;
    body.addEllipse(glass, 84, 84);
    QPainterPath neck;
    neck.addPolygon(
        QPolygonF({QPointF(-54, 10), QPointF(54, 10), QPointF(38, 84), QPointF(-38, 84)}));
    p.setBrush(ink);
    p.drawPath(body.united(neck));
    p.drawRoundedRect(QRectF(-42, 94, 84, 20), 10, 10);
    p.drawRoundedRect(QRectF(-36, 122, 72, 20), 10, 10);
    p.drawRoundedRect(QRectF(-18, 148, 36, 14), 7, 7);

    // The filament, cut out of the glass.
    p.setPen(QPen(ground, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(
        QPolygonF({QPointF(-20, 80), QPointF(-20, -14), QPointF(-10, -34), QPointF(0, -14),
                   QPointF(10, -34), QPointF(20, -14), QPointF(20, 80)}));

    p.setPen(QPen(ink, 16, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const qreal a = qDegreesToRadians(-160.0 + 35.0 * i);
        const QPointF dir(qCos(a), qSin(a));
        p.drawLine(glass + dir * 110, glass + dir * 140);
    }
    p.setPen(Qt::NoPen);
}

QPainterPath gear(QPointF centre, int teeth, qreal outer, qreal root, qreal phase)
{
    QPolygonF outline;
    const qreal step = 2 * std::numbers::pi / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = phase + i * step;
        // Root, flank up, tip, flank down: a tooth takes a little under half of its pitch.
        for (const auto &[offset, radius] :
             {std::pair{-0.5, root}, std::pair{-0.26, root}, std::pair{-0.17, outer},
              std::pair{0.17, outer}, std::pair{0.26, root}}) {
            const qreal t = a + offset * step;
            outline << centre + QPointF(qCos(t), qSin(t)) * radius;
        }
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

// Translate: two meshing gears, the idea turned into a working prototype.
void gears(QPainter &p, const QColor &ink, const QColor &ground)
{
    const QPointF big(-48, -34);
    const QPointF small(70, 78);
    const qreal towards = qAtan2(small.y() - big.y(), small.x() - big.x());
    // A gap of the big gear faces the small one, and a tooth of the small one faces back.
    p.setBrush(ink);
    p.drawPath(gear(big, 10, 108, 84, towards + std::numbers::pi / 10));
    p.drawPath(gear(small, 8, 70, 50, towards + std::numbers::pi));
    p.setBrush(ground);
    p.drawEllipse(big, 34, 34);
    p.drawEllipse(small, 20, 20);
}

// Implement: a rocket taking off.
void rocket(QPainter &p, const QColor &ink, const QColor &ground)
{
    p.save();
    p.rotate(45);
    p.translate(0, -6);
    p.setBrush(QColor(kFlame));
    QPainterPath flame;
    flame.moveTo(-22, 96);
    flame.cubicTo(-26, 128, -8, 148, 0, 176);
    flame.cubicTo(8, 148, 26, 128, 22, 96);
    flame.closeSubpath();
    p.drawPath(flame);

    p.setBrush(ink);
    p.drawPolygon(
        QPolygonF({QPointF(-46, -2), QPointF(-96, 58), QPointF(-96, 100), QPointF(-46, 64)}));
    p.drawPolygon(QPolygonF({QPointF(46, -2), QPointF(96, 58), QPointF(96, 100), QPointF(46, 64)}));
    QPainterPath body;
    body.moveTo(0, -160);
    body.cubicTo(44, -126, 54, -72, 50, -18);
    body.lineTo(44, 74);
    body.lineTo(-44, 74);
    body.lineTo(-50, -18);
    body.cubicTo(-54, -72, -44, -126, 0, -160);
    body.closeSubpath();
    p.drawPath(body);
    p.drawPolygon(
        QPolygonF({QPointF(-26, 74), QPointF(26, 74), QPointF(20, 92), QPointF(-20, 92)}));
    p.setBrush(ground);
    p.drawEllipse(QPointF(0, -50), 26, 26);
    p.restore();
}

} // namespace

void drawMotif(QPainter &painter, int step, QPointF centre, qreal radius, const QColor &ink,
               const QColor &ground)
{
    painter.save();
    painter.translate(centre);
    painter.scale(radius / kGrid, radius / kGrid);
    painter.setPen(Qt::NoPen);
    switch (step) {
    case 1:
        magnifier(painter, ink, ground);
        break;
    case 2:
        target(painter, ink, ground);
        break;
    case 3:
        viewfinder(painter, ink, ground);
        break;
    case 4:
        bulb(painter, ink, ground);
        break;
    case 5:
        gears(painter, ink, ground);
        break;
    default:
        rocket(painter, ink, ground);
        break;
    }
    painter.restore();
}

} // namespace assetgen
