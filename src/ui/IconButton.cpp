/*
 * Draws a fixed-size round icon button. Each paint fills an inset circle with the overlay colour
 * that m_look picks for the current interaction state, then draws the icon centred over it, then
 * adds the focus ring when m_look asks for one.
 */
#include "ui/IconButton.h"

#include <QPainter>

namespace ui {

namespace {
constexpr qreal kHoverOpacity = 0.12;
constexpr qreal kFocusOpacity = 0.18;
constexpr qreal kPressedOpacity = 0.24;
constexpr qreal kHighlightInset = 2; // keeps the circle's antialiased edge inside the button
} // namespace

IconButton::IconButton(const QIcon &icon, int size, int iconSize, const QColor &highlight,
                       QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_look{.highlight = highlight,
             .hover = kHoverOpacity,
             .focus = kFocusOpacity,
             .pressed = kPressedOpacity,
             .focusRing = true}
{
    setIcon(icon);
    setIconSize(QSize(iconSize, iconSize));
    // Fixed at size×size, matching sizeHint, so the circle drawn in paintEvent stays round.
    setFixedSize(size, size);
    trackInteraction(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor overlay = m_look.overlay(interactionOf(this));
    // When the overlay has zero alpha, no circle is drawn at all.
    if (overlay.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawEllipse(QRectF(rect()).adjusted(kHighlightInset, kHighlightInset, -kHighlightInset,
                                              -kHighlightInset));
    }
    icon().paint(&p, iconRect());
    if (m_look.showsRing(this))
        FocusRing::paint(p, rect(), std::min(width(), height()) / 2.0);
}

QRect IconButton::iconRect() const
{
    const QSize is = iconSize();
    // Integer halves: a 36-pixel button with a 24-pixel icon puts it at (6, 6).
    return {(width() - is.width()) / 2, (height() - is.height()) / 2, is.width(), is.height()};
}

} // namespace ui
