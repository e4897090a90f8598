#pragma once

#include <QPalette>
#include <QProxyStyle>

class QStyleOptionSlider;

#include <vector>

namespace ui {

// Qt's styles keep the small pieces they draw, such as a scroll bar's arrows, in the pixmap
// cache under a key that holds the palette's cache key. Every page that is opened afresh sets
// its colours anew, which makes palettes that are equal to the last page's but carry keys of
// their own, so each opening added its own copies of the same arrows to the cache until it was
// full. This style hands the style below an equal palette it has seen before instead: equal
// looks share one cache entry, and what is drawn does not change.
//
// It also draws a scroll bar's handle itself. The style below draws both the track and the handle
// from the palette's button colour, the handle the lighter of the two: on a white page it was
// almost white and the grey track read as the handle. Here the track is the light one and the
// handle a grey that stands out from it, darker under the mouse and darker still while dragged.
class SharedPaletteStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of `base`, as QProxyStyle does.
    explicit SharedPaletteStyle(QStyle *base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

private:
    void drawHandle(const QStyleOptionSlider *slider, QPainter *painter,
                    const QWidget *widget) const;

    static const QColor kHandle;
    static const QColor kHandleHovered;
    static const QColor kHandlePressed;

    // The first palette seen that is equal to `palette`.
    const QPalette &shared(const QPalette &palette) const;

    // State.
    mutable std::vector<QPalette> m_seen; // the most recently used last, a few at most
};

} // namespace ui
