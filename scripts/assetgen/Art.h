#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <array>

class QPainter;

namespace assetgen {

// The six steps as the pictures show them: number, title and colour.
struct Step {
    int number;
    QString title;
    QColor color;
};
const std::array<Step, 6> &steps();

// Steps 1 to 3 belong to the current state, 4 to 6 to the desired one.
inline bool isCurrentState(int step)
{
    return step <= 3;
}

inline constexpr QRgb kPrimary = 0xFF0D47A1;
inline constexpr QRgb kCurrentText = 0xFF0D47A1;
inline constexpr QRgb kDesiredText = 0xFF1B5E20;

// Text on a fill: white unless the fill is so light (the Frame yellow) that white would vanish.
QColor textOn(const QColor &fill);
// A step colour used for text or lines on white: the yellow is darkened so it still reads.
QColor inkOnWhite(const QColor &color);

// DejaVu Sans at a pixel size, unhinted so outlines do not depend on the rasteriser's hinting.
QFont dejaVu(qreal pixelSize, bool bold);
// Fails loudly when the font is missing, because a substitute would change every picture.
bool dejaVuAvailable();

// The outline of one line of text, its ink box centred on `centre` horizontally and its capital
// height centred on `centre` vertically (so titles with and without descenders line up).
// When `maxWidth` is positive the text is narrowed horizontally to fit it.
QPainterPath centredText(const QString &text, const QFont &font, QPointF centre,
                         qreal maxWidth = 0);

// A transparent canvas with a fixed resolution, so the PNG header is the same on every machine.
QImage newCanvas(int width, int height);
void prepare(QPainter &painter);

QImage drawDiagram();
QImage drawStartArrow(bool current);
QImage drawEndArrow(bool current);
QImage drawStepPicture(const Step &step);

// The app icon at `size` pixels square, every edge on the pixel grid so it reads at 16 px.
QImage drawAppIcon(int size);
// The same design as an SVG document, for the icon theme's scalable size.
QByteArray appIconSvg();
// A Windows .ico holding `images`, square and at most 256 px each, in that order.
QByteArray windowsIcon(const QList<QImage> &images);

// Icon-like motifs, drawn in `ink` around `centre`, fitting a circle of radius `radius`.
// `ground` is the colour behind them, used to cut holes.
void drawMotif(QPainter &painter, int step, QPointF centre, qreal radius, const QColor &ink,
               const QColor &ground);

} // namespace assetgen
