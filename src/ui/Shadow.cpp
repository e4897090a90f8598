#include "ui/Shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <array>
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

    // Along a straight edge the shadow is the same at every point: only the corners and the
    // blur's reach past them differ. So it is a nine-slice of the blur of the smallest shape with
    // a straight pixel between its corners: corners as they are, edges and middle stretched from
    // that one pixel. One small blur per radius, elevation and colour serves every size.
    const int corner = qCeil(radius) + margin;
    const int core = 2 * corner + 1;
    if (size.width() < core || size.height() < core) {
        // Too small for whole corners side by side: blurred whole, once per size.
        painter.drawPixmap(origin, tintedShadow(size, radius, elevation, color));
        return;
    }
    // A picture at a fractional position is painted at the nearest whole pixel.
    const QPoint at = origin.toPoint();
    const QPixmap blur = tintedShadow(QSize(core, core), radius, elevation, color);
    const int head = margin + corner;
    const int tail = blur.width() - head - 1;
    const std::array<int, 3> columns{0, head, size.width() + 2 * margin - tail};
    const std::array<int, 3> rows{0, head, size.height() + 2 * margin - tail};
    const std::array<int, 3> columnWidths{head, columns[2] - head, tail};
    const std::array<int, 3> rowHeights{head, rows[2] - head, tail};
    const std::array<int, 3> sources{0, head, head + 1};
    const std::array<int, 3> sourceLengths{head, 1, tail};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The middle lies more than a corner's size inside the shape on every side: an
            // opaque shape covers all of it.
            if (row == 1 && column == 1 && kind == Shape::Opaque)
                continue;
            painter.drawPixmap(
                QRect(at.x() + columns[column], at.y() + rows[row], columnWidths[column],
                      rowHeights[row]),
                blur,
                QRect(sources[column], sources[row], sourceLengths[column], sourceLengths[row]));
        }
    }
}

} // namespace ui
