#include "ui/Shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// A key light from above: the shadow falls a little downwards and spreads with the elevation.
constexpr qreal kBlurPerElevation = 1.2;
constexpr qreal kDropPerElevation = 0.5;
// How dark the shadow is at its core, against the shadow colour's own alpha.
constexpr qreal kStrength = 0.45;

qreal blurRadius(qreal elevation)
{
    return std::max<qreal>(1.0, elevation * kBlurPerElevation);
}
qreal yOffset(qreal elevation)
{
    return elevation * kDropPerElevation;
}

// One horizontal or vertical box-blur pass over the alpha channel of a premultiplied image.
void boxBlur(QImage &image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> src(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb & {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i)
            src[static_cast<size_t>(i)] = qAlpha(pixel(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? src[static_cast<size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int a = sum / window;
            pixel(i) = qRgba(0, 0, 0, a);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= src[static_cast<size_t>(out)];
            if (in < length)
                sum += src[static_cast<size_t>(in)];
        }
    }
}

QImage blurredMask(QSize shape, qreal radius, qreal elevation)
{
    const int blur = qCeil(blurRadius(elevation));
    const int margin = 2 * blur;
    QImage image(shape + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, shape.width(), shape.height()), radius, radius);
    }
    // Three box passes approximate a gaussian closely enough for a shadow.
    const int box = std::max(1, blur / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, box, true);
        boxBlur(image, box, false);
    }
    return image;
}

// The shadow of a rounded rectangle `shape` in `color`, with its margins, as one picture.
QPixmap tintedShadow(QSize shape, qreal radius, qreal elevation, const QColor &color)
{
    // One blur per shape, elevation and colour; the application's pixmap cache keeps it.
    const QString key = u"ui::Shadow/" + QString::number(shape.width()) + u'x' +
                        QString::number(shape.height()) + u'/' + QString::number(radius) + u'/' +
                        QString::number(elevation) + u'/' + QString::number(color.rgba(), 16);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage mask = blurredMask(shape, radius, elevation);
    // Tint the mask: keep its alpha, scaled by the colour's own, in the shadow colour.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        QColor c = color;
        c.setAlphaF(color.alphaF() * kStrength);
        p.fillRect(tinted.rect(), c);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    pixmap = QPixmap::fromImage(tinted);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// How one axis of a shadow of any length is made from the shadow of its smallest shape: the
// first `head` pixels and the last `tail` ones as they are, and the one pixel between them
// repeated over the rest.
struct Span {
    int head;
    int tail;
    int length; // of the whole shadow along this axis
};

// Where part 0, 1 or 2 (head, middle, tail) of a span lies in the shadow, and where it is taken
// from in the smallest one.
struct Piece {
    int at;
    int length;
    int source;
    int sourceLength;
};

Piece piece(const Span &span, int part)
{
    const int middle = span.length - span.head - span.tail;
    switch (part) {
    case 0:
        return {0, span.head, 0, span.head};
    case 1:
        return {span.head, middle, span.head, 1};
    default:
        return {span.head + middle, span.tail, span.head + 1, span.tail};
    }
}

// A long straight edge is laid as copies of a strip of its one repeated pixel, side by side: the
// toolkit blends an unscaled picture several times faster than it stretches one pixel, and at
// large window sizes the edges of a card are thousands of pixels long.
constexpr int kStripLength = 64;
// Below this, stretching costs less than the strip's copies.
constexpr int kStripFrom = 4 * kStripLength;

// `slice` of `pieces`, one pixel long along `axis`, repeated to a strip's length.
QPixmap strip(const QPixmap &pieces, const QRect &slice, Qt::Orientation axis)
{
    const QString key = u"ui::Shadow/strip/" + QString::number(pieces.cacheKey()) + u'/' +
                        QString::number(slice.x()) + u',' + QString::number(slice.y()) + u'/' +
                        QString::number(slice.width()) + u'x' + QString::number(slice.height());
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    const QSize size = axis == Qt::Horizontal ? QSize(kStripLength, slice.height())
                                              : QSize(slice.width(), kStripLength);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QImage source = pieces.toImage().copy(slice);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *from =
            reinterpret_cast<const QRgb *>(source.constScanLine(axis == Qt::Horizontal ? y : 0));
        for (int x = 0; x < size.width(); ++x)
            line[x] = from[axis == Qt::Horizontal ? 0 : x];
    }
    out = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, out);
    return out;
}

} // namespace

int Shadow::extent(qreal elevation)
{
    return elevation <= 0 ? 0 : qCeil(2 * blurRadius(elevation) + yOffset(elevation));
}

void Shadow::paint(QPainter &painter, const QRectF &shape, qreal radius, qreal elevation,
                   const QColor &color, Shape kind)
{
    if (elevation <= 0 || shape.isEmpty())
        return;
    const QSize size = shape.size().toSize();
    const int margin = 2 * qCeil(blurRadius(elevation));
    const QPointF origin(shape.x() - margin, shape.y() - margin + yOffset(elevation));

    // Along a straight edge the shadow is the same at every point: a corner and the blur's
    // reach past it (less than the margin) are all that differ. So a shadow is cut from that of
    // the smallest shape with a straight pixel between its corners, whatever its size: one
    // small blur per radius and elevation, instead of one the size of the shape at each new
    // size of a window.
    const int corner = qCeil(radius) + margin;
    const int core = 2 * corner + 1;
    if (size.width() < core || size.height() < core) {
        painter.drawPixmap(origin, tintedShadow(size, radius, elevation, color));
        return;
    }
    const QPixmap pieces = tintedShadow(QSize(core, core), radius, elevation, color);
    const int head = margin + corner;
    const int tail = pieces.width() - head - 1;
    const Span columns{head, tail, size.width() + 2 * margin};
    const Span rows{head, tail, size.height() + 2 * margin};
    // A picture at a fractional position is painted at the nearest whole pixel.
    const QPoint at = origin.toPoint();
    for (int row = 0; row < 3; ++row) {
        const Piece y = piece(rows, row);
        for (int column = 0; column < 3; ++column) {
            // The middle piece lies more than a corner's size inside the shape on every side.
            if (row == 1 && column == 1 && kind == Shape::Opaque)
                continue;
            const Piece x = piece(columns, column);
            const QRect target(at.x() + x.at, at.y() + y.at, x.length, y.length);
            const QRect source(x.source, y.source, x.sourceLength, y.sourceLength);
            // Along one axis only: the middle of both is a single pixel spread over the whole
            // inside, which no strip makes quicker.
            const bool alongX = column == 1 && row != 1 && x.length >= kStripFrom;
            const bool alongY = row == 1 && column != 1 && y.length >= kStripFrom;
            if (!alongX && !alongY) {
                painter.drawPixmap(target, pieces, source);
                continue;
            }
            const Qt::Orientation axis = alongX ? Qt::Horizontal : Qt::Vertical;
            const QPixmap copies = strip(pieces, source, axis);
            const int length = alongX ? target.width() : target.height();
            for (int done = 0; done < length; done += kStripLength) {
                const int n = std::min(kStripLength, length - done);
                if (alongX)
                    painter.drawPixmap(QPoint(target.x() + done, target.y()), copies,
                                       QRect(0, 0, n, target.height()));
                else
                    painter.drawPixmap(QPoint(target.x(), target.y() + done), copies,
                                       QRect(0, 0, target.width(), n));
            }
        }
    }
}

} // namespace ui
