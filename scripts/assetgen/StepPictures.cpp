// One picture per step page: the step's half of the framework, an icon-like motif with the
// step's number, its title, and a strip of the six steps that shows where it sits.
#include "Art.h"

#include <QPainter>
#include <QPolygonF>

namespace assetgen {

namespace {

constexpr int kSize = 900;
constexpr qreal kCentreX = kSize / 2.0;

constexpr QRgb kStripIdle = 0xFFE3E6EA;
constexpr QRgb kStripIdleText = 0xFF9AA3AD;

void drawHalfCaption(QPainter &p, const Step &step)
{
    const bool current = isCurrentState(step.number);
    const QString text = current ? QStringLiteral("Understand \u00B7 Current State")
                                 : QStringLiteral("Act \u00B7 Desired State");
    p.setBrush(QColor(current ? kCurrentText : kDesiredText));
    p.drawPath(centredText(text, dejaVu(46, true), QPointF(kCentreX, 96), kSize - 160));
}

void drawEmblem(QPainter &p, const Step &step)
{
    const QPointF centre(kCentreX + 20, 370);
    constexpr qreal radius = 205;
    p.setBrush(step.color);
    p.drawEllipse(centre, radius, radius);
    drawMotif(p, step.number, centre, radius, textOn(step.color), step.color);

    // The number badge overlaps the circle's upper left, read before the motif, like a sticker.
    const QPointF badge(centre.x() - 190, centre.y() - 165);
    constexpr qreal badgeRadius = 80;
    p.setBrush(Qt::white);
    p.drawEllipse(badge, badgeRadius + 4, badgeRadius + 4);
    p.setBrush(inkOnWhite(step.color));
    p.drawEllipse(badge, badgeRadius - 8, badgeRadius - 8);
    p.setBrush(textOn(inkOnWhite(step.color)));
    p.drawPath(centredText(QString::number(step.number), dejaVu(104, true), badge));
}

void drawTitle(QPainter &p, const Step &step)
{
    p.setBrush(inkOnWhite(step.color));
    p.drawPath(centredText(step.title, dejaVu(104, true), QPointF(kCentreX, 668), kSize - 160));
}

// Six small chevrons, this step in its colour and the others grey; a wider gap between the
// third and the fourth marks the two halves.
void drawStrip(QPainter &p, const Step &step)
{
    constexpr qreal left = 90;
    constexpr qreal right = kSize - 90;
    constexpr qreal halfGap = 34;
    constexpr qreal gap = 8;
    constexpr qreal depth = 24;
    constexpr qreal top = 760;
    constexpr qreal bottom = 836;
    constexpr qreal mid = (top + bottom) / 2;
    const qreal width = (right - left - halfGap - 4 * gap) / 6;

    qreal x = left;
    for (const Step &other : steps()) {
        const bool active = other.number == step.number;
        const QColor fill = active ? other.color : QColor(kStripIdle);
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({QPointF(x, top), QPointF(x + width - depth, top),
                                 QPointF(x + width, mid), QPointF(x + width - depth, bottom),
                                 QPointF(x, bottom), QPointF(x + depth, mid)}));
        p.setBrush(active ? textOn(fill) : QColor(kStripIdleText));
        p.drawPath(centredText(QString::number(other.number), dejaVu(40, true),
                               QPointF(x + width / 2, mid)));
        x += width + (other.number == 3 ? halfGap : gap);
    }
}

} // namespace

QImage drawStepPicture(const Step &step)
{
    QImage image = newCanvas(kSize, kSize);
    image.fill(Qt::white);
    QPainter p(&image);
    prepare(p);
    drawHalfCaption(p, step);
    drawEmblem(p, step);
    drawTitle(p, step);
    drawStrip(p, step);
    return image;
}

} // namespace assetgen
