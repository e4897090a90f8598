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
             .pressed = kPressedOpacity}
{
    trackInteraction(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void HotRegion::paintEvent(QPaintEvent *)
{
    const QColor overlay = m_look.overlay(interactionOf(this));
    if (overlay.alpha() > 0)
        QPainter(this).fillRect(rect(), overlay);
}

} // namespace ui
