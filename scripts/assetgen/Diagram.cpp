// The home page's framework diagram. The app lays eight hot regions over it, with the width
// shares below and over the middle six eighths of its height, so every part is drawn inside
// the column and band that open it.
#include "Art.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>

namespace assetgen {

namespace {

constexpr int kWidth = 3600;
constexpr int kHeight = 900;
constexpr std::array<int, 8> kShares{2, 5, 7, 7, 7, 7, 5, 2};
constexpr int kShareTotal = 42;

// The hot band: the top and bottom eighths are inert, so the parts stay between them.
constexpr qreal kBandTop = kHeight / 8.0;
constexpr qreal kBandBottom = kHeight * 7.0 / 8.0;
constexpr qreal kShapeTop = kBandTop + 25;
constexpr qreal kShapeBottom = kBandBottom - 25;
// Space between a shape and its column's edges, so neighbouring parts never touch.
constexpr qreal kColumnGap = 10;
constexpr qreal kChevronDepth = 52;

constexpr qreal kTitleSize = 70;
constexpr qreal kNumberSize = 120;
constexpr qreal kStateTextSize = 58;
constexpr qreal kCaptionSize = 66;

constexpr QRgb kCurrentFill = 0xFFBBDEFB;
constexpr QRgb kDesiredFill = 0xFFC8E6C9;
constexpr QRgb kActCaption = 0xFF2E7D32;
constexpr QRgb kDirection = 0xFFB0BEC5;

qreal columnEdge(int index)
{
    int shares = 0;
    for (int i = 0; i < index; ++i)
        shares += kShares[static_cast<size_t>(i)];
    return qreal(kWidth) * shares / kShareTotal;
}

// A chevron: notched on the left, pointed on the right, so the six steps read as one arrow.
QPolygonF chevron(qreal left, qreal right, qreal top, qreal bottom, qreal depth)
{
    const qreal mid = (top + bottom) / 2;
    return QPolygonF({QPointF(left, top), QPointF(right - depth, top), QPointF(right, mid),
                      QPointF(right - depth, bottom), QPointF(left, bottom),
                      QPointF(left + depth, mid)});
}

// The chevron's horizontal centre at height y: both slanted edges shift right towards the middle.
qreal chevronCentre(qreal left, qreal right, qreal top, qreal bottom, qreal depth, qreal y)
{
    const qreal half = (bottom - top) / 2;
    const qreal shift = depth * (1 - qAbs(y - (top + half)) / half);
    return (left + right - depth) / 2 + shift;
}

void drawStep(QPainter &p, const Step &step, qreal columnLeft, qreal columnRight)
{
    const qreal left = columnLeft + kColumnGap;
    const qreal right = columnRight - kColumnGap;
    p.setBrush(step.color);
    p.drawPolygon(chevron(left, right, kShapeTop, kShapeBottom, kChevronDepth));

    // The width free inside the chevron on a line of text, less a margin on each side.
    const qreal inner = right - left - kChevronDepth - 2 * 18;

    const QColor ink = textOn(step.color);
    const qreal numberY = kShapeTop + 190;
    const QPointF numberCentre(
        chevronCentre(left, right, kShapeTop, kShapeBottom, kChevronDepth, numberY), numberY);
    p.setBrush(Qt::white);
    p.drawEllipse(numberCentre, 105, 105);
    p.setBrush(inkOnWhite(step.color));
    p.drawPath(centredText(QString::number(step.number), dejaVu(kNumberSize, true), numberCentre));

    const qreal titleY = kShapeBottom - 150;
    const QPointF titleCentre(
        chevronCentre(left, right, kShapeTop, kShapeBottom, kChevronDepth, titleY), titleY);
    p.setBrush(ink);
    p.drawPath(centredText(step.title, dejaVu(kTitleSize, true), titleCentre, inner));
}

void drawState(QPainter &p, const QString &label, qreal columnLeft, qreal columnRight,
               const QColor &fill, const QColor &ink)
{
    const QRectF band(columnLeft + kColumnGap, kShapeTop, columnRight - columnLeft - 2 * kColumnGap,
                      kShapeBottom - kShapeTop);
    p.setBrush(fill);
    p.drawRoundedRect(band, 28, 28);

    // Read from bottom to top, as a spine label is.
    QFont font = dejaVu(kStateTextSize, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    QPainterPath text = centredText(label, font, QPointF(0, 0), band.height() - 70);
    QTransform t;
    t.translate(band.center().x(), band.center().y());
    t.rotate(-90);
    p.setBrush(ink);
    p.drawPath(t.map(text));
}

// A caption over one half of the diagram, with a bracket that spans the half's columns.
void drawCaption(QPainter &p, const QString &text, qreal left, qreal right, const QColor &ink)
{
    const QFont font = dejaVu(kCaptionSize, true);
    const qreal y = kBandTop / 2;
    const QPainterPath label = centredText(text, font, QPointF((left + right) / 2, y));
    p.setBrush(ink);
    p.drawPath(label);

    const QRectF inkBox = label.boundingRect();
    QPen pen(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal a = left + 20;
    const qreal b = right - 20;
    const qreal tick = kBandTop - 18;
    p.drawPolyline(QPolygonF({QPointF(a, tick), QPointF(a, y), QPointF(inkBox.left() - 40, y)}));
    p.drawPolyline(QPolygonF({QPointF(inkBox.right() + 40, y), QPointF(b, y), QPointF(b, tick)}));
    p.setPen(Qt::NoPen);
}

// A thin arrow under the parts, in the inert bottom band: the framework is read left to right.
void drawDirection(QPainter &p)
{
    const qreal y = (kBandBottom + kHeight) / 2;
    const qreal head = kWidth - 24;
    p.setPen(QPen(QColor(kDirection), 8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(24, y), QPointF(head - 40, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kDirection));
    p.drawPolygon(
        QPolygonF({QPointF(head - 60, y - 26), QPointF(head, y), QPointF(head - 60, y + 26)}));
}

} // namespace

QImage drawDiagram()
{
    QImage image = newCanvas(kWidth, kHeight);
    image.fill(Qt::white);
    QPainter p(&image);
    prepare(p);

    drawCaption(p, QStringLiteral("Understand"), columnEdge(0), columnEdge(4), QColor(kPrimary));
    drawCaption(p, QStringLiteral("Act"), columnEdge(4), columnEdge(8), QColor(kActCaption));

    drawState(p, QStringLiteral("CURRENT STATE"), columnEdge(0), columnEdge(1),
              QColor(kCurrentFill), QColor(kCurrentText));
    for (const Step &step : steps())
        drawStep(p, step, columnEdge(step.number), columnEdge(step.number + 1));
    drawState(p, QStringLiteral("DESIRED STATE"), columnEdge(7), columnEdge(8),
              QColor(kDesiredFill), QColor(kDesiredText));
    drawDirection(p);
    return image;
}

} // namespace assetgen
