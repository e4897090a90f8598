/*
 * Holds the shared drawing helpers: the six-step table, light-or-dark choices for text and lines,
 * the DejaVu font and its check, centred text outlines, and canvas and painter setup. A picture
 * starts with newCanvas, then calls prepare on its painter, then fills outlines with the brush,
 * since prepare clears the pen.
 */
#include "Art.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

namespace assetgen {

const std::array<Step, 6> &steps()
{
    // Built once, on the first call; callers keep references to its entries.
    static const std::array<Step, 6> all{{
        {1, QStringLiteral("Discover"), QColor(0xFF4CAF50)},
        {2, QStringLiteral("Define"), QColor(0xFF0D47A1)},
        {3, QStringLiteral("Frame"), QColor(0xFFFBC02D)},
        {4, QStringLiteral("Ideate"), QColor(0xFF43A047)},
        {5, QStringLiteral("Translate"), QColor(0xFF2196F3)},
        {6, QStringLiteral("Implement"), QColor(0xFFF44336)},
    }};
    return all;
}

static qreal luminance(const QColor &c)
{
    // Weighted sum of the gamma-encoded channels: the Frame yellow gives about 0.76, so it counts
    // as light, and the Define blue gives about 0.26.
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

QColor textOn(const QColor &fill)
{
    return luminance(fill) > 0.6 ? QColor(0xFF3E2723) : QColor(Qt::white);
}

QColor inkOnWhite(const QColor &color)
{
    return luminance(color) > 0.6 ? color.darker(125) : color;
}

QFont dejaVu(qreal pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setKerning(true);
    return font;
}

bool dejaVuAvailable()
{
    // QFontInfo names the family actually matched; with font merging off, a missing DejaVu shows
    // up as another name.
    return QFontInfo(dejaVu(40, true)).family() == QStringLiteral("DejaVu Sans");
}

QPainterPath centredText(const QString &text, const QFont &font, QPointF centre, qreal maxWidth)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    const QRectF ink = path.boundingRect();
    const qreal capHeight = QFontMetricsF(font).capHeight();
    // Narrows only text that is too wide: ink 300 wide with maxWidth 240 gives 0.8.
    const qreal squeeze = (maxWidth > 0 && ink.width() > maxWidth) ? maxWidth / ink.width() : 1.0;
    QTransform t;
    // Applied last step first: the ink centre moves to x 0, is squeezed, then moved to the centre;
    // the baseline drops half the cap height below centre.y.
    t.translate(centre.x(), centre.y() + capHeight / 2);
    t.scale(squeeze, 1.0);
    t.translate(-ink.center().x(), 0);
    return t.map(path);
}

QImage newCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // 96 dpi; otherwise the PNG's pHYs chunk would follow the screen of the machine.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

void prepare(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
}

} // namespace assetgen
