// The two ends of the page-tall arrow on a state page. The page stretches each piece to the
// body's height without keeping its aspect, so only straight edges are used: they stay straight
// under any vertical stretch, where circles and text would not.
#include "Art.h"

#include <QPainter>
#include <QPolygonF>

namespace assetgen {

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 1600;
// The shaft is narrower than the head, as an arrow's is; the card covers its middle.
constexpr qreal kShaftTop = kHeight * 0.16;
constexpr qreal kShaftBottom = kHeight * 0.84;
constexpr qreal kMid = kHeight / 2.0;
constexpr qreal kNotch = 64;

// Lighter than the description card (the primary blue), so its white text stays in front.
struct ArrowColours {
    QRgb shaft;
    QRgb feather;
};
constexpr ArrowColours kCurrent{0xFF64B5F6, 0xFFBBDEFB};
constexpr ArrowColours kDesired{0xFF81C784, 0xFFC8E6C9};

const ArrowColours &coloursOf(bool current)
{
    return current ? kCurrent : kDesired;
}

} // namespace

QImage drawStartArrow(bool current)
{
    const ArrowColours &c = coloursOf(current);
    QImage image = newCanvas(kWidth, kHeight);
    QPainter p(&image);
    prepare(p);

    // A feather: a chevron stripe ahead of the tail, with the same notch.
    constexpr qreal featherLeft = 4;
    constexpr qreal featherWidth = 38;
    p.setBrush(QColor(c.feather));
    p.drawPolygon(
        QPolygonF({QPointF(featherLeft, kShaftTop), QPointF(featherLeft + featherWidth, kShaftTop),
                   QPointF(featherLeft + featherWidth + kNotch, kMid),
                   QPointF(featherLeft + featherWidth, kShaftBottom),
                   QPointF(featherLeft, kShaftBottom), QPointF(featherLeft + kNotch, kMid)}));

    // The tail of the shaft, notched like a swallowtail, running on under the card.
    constexpr qreal tailLeft = featherLeft + featherWidth + 20;
    p.setBrush(QColor(c.shaft));
    p.drawPolygon(QPolygonF({QPointF(tailLeft, kShaftTop), QPointF(kWidth, kShaftTop),
                             QPointF(kWidth, kShaftBottom), QPointF(tailLeft, kShaftBottom),
                             QPointF(tailLeft + kNotch, kMid)}));
    return image;
}

QImage drawEndArrow(bool current)
{
    const ArrowColours &c = coloursOf(current);
    QImage image = newCanvas(kWidth, kHeight);
    QPainter p(&image);
    prepare(p);

    // The shaft comes in from under the card and widens into the head, which spans the page.
    constexpr qreal neck = 22;
    constexpr qreal tip = kWidth - 6;
    constexpr qreal headTop = kHeight * 0.015;
    constexpr qreal headBottom = kHeight * 0.985;
    p.setBrush(QColor(c.shaft));
    p.drawPolygon(QPolygonF({QPointF(0, kShaftTop), QPointF(neck, kShaftTop),
                             QPointF(neck, headTop), QPointF(tip, kMid), QPointF(neck, headBottom),
                             QPointF(neck, kShaftBottom), QPointF(0, kShaftBottom)}));

    return image;
}

} // namespace assetgen
