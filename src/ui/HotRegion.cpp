#include "ui/HotRegion.h"

#include <QPainter>

namespace ui {

namespace {
// Light enough to keep the picture below readable; hover and keyboard focus look the same.
constexpr qreal kHoverOpacity = 0.08;
constexpr qreal kPressedOpacity = 0.16;
} // namespace

HotRegion::HotRegion(const QColor &highlight, QWidget *parent)
    : QAbstractButton(parent)
    , m_look{.highlight = highlight,
             .hover = kHoverOpacity,
             .focus = kHoverOpacity,
             .pressed = kPressedOpacity,
             .focusRing = true}
{
    trackInteraction(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void HotRegion::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor overlay = m_look.overlay(interactionOf(this));
    if (overlay.alpha() > 0)
        p.fillRect(rect(), overlay);
    // The picture shows through the ring's middle, so the region keeps its place on it.
    if (m_look.showsRing(this))
        FocusRing::paint(p, rect());
}

} // namespace ui
