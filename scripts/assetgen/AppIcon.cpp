// The app's icon: the framework's six steps as a staircase rising from left to right, one step
// in each step's colour. One design gives the SVG and every PNG; the PNGs put every edge on the
// pixel grid, so at 16 px each step is a clean two-pixel column of its own colour.
#include "Art.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>

namespace assetgen {

namespace {

// The design in fractions of the icon's side: a light rounded tile, and on it six columns over
// the middle three quarters, one eighth wide each; the shortest an eighth high, each next one an
// eighth higher, all on one floor an eighth above the bottom edge.
constexpr qreal kTileRadius = 1.0 / 8;
constexpr QRgb kTile = 0xFFECEFF1;
constexpr qreal kLeft = 1.0 / 8;
constexpr qreal kColumnWidth = 1.0 / 8;
constexpr qreal kFloor = 7.0 / 8;
constexpr qreal kFirstHeight = 1.0 / 8;
constexpr qreal kRise = 1.0 / 8;
// The staircase's outer corners are rounded, the edges between steps stay square.
constexpr qreal kCornerRadius = 1.0 / 16;

constexpr int kSvgSide = 512;

// Every image of the Windows icon has 8-bit BGRA pixels.
constexpr int kBitsPerPixel = 32;
constexpr int kBytesPerPixel = kBitsPerPixel / 8;

struct IconColumn {
    QRectF rect;
    QColor color;
};

struct IconDesign {
    std::array<IconColumn, 6> columns;
    QRectF tile;
    qreal tileRadius;
    QRectF outline; // what the staircase is clipped to
    qreal radius;
};

// The design at `side` units; with `snap`, each edge on the nearest whole unit.
IconDesign iconDesign(qreal side, bool snap)
{
    const auto at = [side, snap](qreal fraction) {
        const qreal v = fraction * side;
        return snap ? qreal(qRound(v)) : v;
    };
    IconDesign design{};
    const qreal floor = at(kFloor);
    for (size_t i = 0; i < design.columns.size(); ++i) {
        const qreal left = at(kLeft + qreal(i) * kColumnWidth);
        const qreal right = at(kLeft + qreal(i + 1) * kColumnWidth);
        const qreal top = at(kFloor - kFirstHeight - qreal(i) * kRise);
        design.columns[i] = {QRectF(QPointF(left, top), QPointF(right, floor)), steps()[i].color};
    }
    design.outline =
        QRectF(design.columns.front().rect.bottomLeft(), design.columns.back().rect.topRight())
            .normalized();
    design.radius = kCornerRadius * side;
    design.tile = QRectF(0, 0, side, side);
    design.tileRadius = kTileRadius * side;
    return design;
}

void writeLe16(QDataStream &out, int value)
{
    out << quint16(value);
}

void writeLe32(QDataStream &out, qint64 value)
{
    out << quint32(value);
}

// A 32-bit top-down image as an icon's device-independent bitmap: the header, the colours
// bottom-up in BGRA, then the one-bit mask that older readers use for transparency.
QByteArray iconBitmap(const QImage &image)
{
    constexpr int kHeaderSize = 40;
    constexpr int kMaskRowAlign = 32; // bits
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    const int maskRowBytes = (w + kMaskRowAlign - 1) / kMaskRowAlign * (kMaskRowAlign / 8);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    writeLe32(out, kHeaderSize);
    writeLe32(out, w);
    writeLe32(out, qint64(h) * 2); // colours and mask, one above the other
    writeLe16(out, 1);
    writeLe16(out, kBitsPerPixel);
    writeLe32(out, 0); // uncompressed
    writeLe32(out, qint64(w) * h * kBytesPerPixel + qint64(maskRowBytes) * h);
    for (int unused = 0; unused < 4; ++unused)
        writeLe32(out, 0); // resolution and palette: none
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                << quint8(qAlpha(row[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QByteArray mask(maskRowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask.at(x / 8) | (0x80 >> (x % 8)));
        }
        out.writeRawData(mask.constData(), int(mask.size()));
    }
    return bytes;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString number(qreal v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

QImage drawAppIcon(int size)
{
    const IconDesign design = iconDesign(size, true);
    QImage image = newCanvas(size, size);
    QPainter p(&image);
    prepare(p);
    p.setBrush(QColor(kTile));
    p.drawRoundedRect(design.tile, design.tileRadius, design.tileRadius);
    QPainterPath outline;
    outline.addRoundedRect(design.outline, design.radius, design.radius);
    p.setClipPath(outline);
    for (const IconColumn &column : design.columns)
        p.fillRect(column.rect, column.color);
    return image;
}

QByteArray appIconSvg()
{
    const IconDesign design = iconDesign(kSvgSide, false);
    const QString side = QString::number(kSvgSide);
    const QRectF o = design.outline;
    QString svg = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                  side + u"\" height=\"" + side + u"\" viewBox=\"0 0 " + side + u' ' + side +
                  u"\">\n  <defs>\n    <clipPath id=\"staircase\">\n      <rect x=\"" +
                  number(o.x()) + u"\" y=\"" + number(o.y()) + u"\" width=\"" + number(o.width()) +
                  u"\" height=\"" + number(o.height()) + u"\" rx=\"" + number(design.radius) +
                  u"\"/>\n    </clipPath>\n  </defs>\n  <rect width=\"" + side + u"\" height=\"" +
                  side + u"\" rx=\"" + number(design.tileRadius) + u"\" fill=\"" +
                  QColor(kTile).name(QColor::HexRgb) +
                  u"\"/>\n  <g clip-path=\"url(#staircase)\">\n";
    for (const IconColumn &column : design.columns) {
        const QRectF r = column.rect;
        svg += u"    <rect x=\"" + number(r.x()) + u"\" y=\"" + number(r.y()) + u"\" width=\"" +
               number(r.width()) + u"\" height=\"" + number(r.height()) + u"\" fill=\"" +
               column.color.name(QColor::HexRgb) + u"\"/>\n";
    }
    svg += u"  </g>\n</svg>\n";
    return svg.toUtf8();
}

QByteArray windowsIcon(const QList<QImage> &images)
{
    constexpr int kDirectorySize = 6;
    constexpr int kEntrySize = 16;
    // The largest size an entry's one-byte width can name; 0 stands for it, and it is the one
    // size Windows expects as PNG rather than as a bitmap.
    constexpr int kLargest = 256;

    QList<QByteArray> bodies;
    for (const QImage &image : images)
        bodies.append(image.width() >= kLargest ? pngBytes(image) : iconBitmap(image));

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    writeLe16(out, 0);
    writeLe16(out, 1); // an icon, not a cursor
    writeLe16(out, int(images.size()));
    qint64 offset = kDirectorySize + kEntrySize * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage &image = images.at(i);
        out << quint8(image.width() >= kLargest ? 0 : image.width())
            << quint8(image.height() >= kLargest ? 0 : image.height());
        out << quint8(0) << quint8(0); // no palette, reserved
        writeLe16(out, 1);             // colour planes
        writeLe16(out, kBitsPerPixel);
        writeLe32(out, bodies.at(i).size());
        writeLe32(out, offset);
        offset += bodies.at(i).size();
    }
    for (const QByteArray &body : std::as_const(bodies))
        out.writeRawData(body.constData(), int(body.size()));
    return bytes;
}

} // namespace assetgen
