/*
 * Draws a title bar button: an optional rounded white highlight, the choice in white, then a
 * filled downward triangle. setChoice, setToolTipPrefix and setMaximumTextWidth each refresh what
 * they affect: tooltip and accessible name, geometry, repaint. The size hints use the text width
 * capped at the maximum, or at 48 for the minimum. At paint time, shownText elides the text to
 * whatever room the actual width leaves.
 */
#include "ui/TitleMenuButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ui {

namespace {
constexpr qreal kHoverOpacity = 0.12;
constexpr qreal kFocusOpacity = 0.18;
constexpr qreal kPressedOpacity = 0.24;
constexpr int kPixelSize = 16;
constexpr int kSidePadding = 12;
constexpr int kArrowGap = 6;
constexpr int kArrowWidth = 10;
constexpr int kArrowHeight = 5;
constexpr qreal kCornerRadius = 6;
constexpr int kMinimumTextWidth = 48;
} // namespace

TitleMenuButton::TitleMenuButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_look{.highlight = Qt::white,
             .hover = kHoverOpacity,
             .focus = kFocusOpacity,
             .pressed = kPressedOpacity,
             .focusRing = true}
{
    QFont f = font();
    f.setPixelSize(kPixelSize);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    // With the Maximum horizontal policy, layouts may shrink the button below sizeHint but never
    // widen it past it.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    trackInteraction(this);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so a click does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleRole(this, QAccessible::ButtonMenu);
}

void TitleMenuButton::setChoice(const QString &text)
{
    setText(text);
    updateToolTip();
    updateGeometry();
    update();
}

void TitleMenuButton::setToolTipPrefix(const QString &prefix)
{
    m_toolTipPrefix = prefix;
    updateToolTip();
}

void TitleMenuButton::setMaximumTextWidth(int width)
{
    m_maximumTextWidth = width;
    updateGeometry();
}

void TitleMenuButton::updateToolTip()
{
    // The name a screen reader hears says what the control is for and what it holds now.
    setToolTip(m_toolTipPrefix + text());
    setAccessibleName(m_toolTipPrefix + text());
}

int TitleMenuButton::textWidth(const QString &text) const
{
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text));
}

QSize TitleMenuButton::sizeHint() const
{
    // A text 300 px wide with the default maximum gives 12 + 240 + 6 + 10 + 12 = 280.
    const int shown = std::min(textWidth(text()), m_maximumTextWidth);
    return {kSidePadding + shown + kArrowGap + kArrowWidth + kSidePadding, kHeight};
}

QSize TitleMenuButton::minimumSizeHint() const
{
    // A short text keeps its own width: 30 px gives 70. A long one is cut to 48, giving 88.
    const int shown = std::min(textWidth(text()), kMinimumTextWidth);
    return {kSidePadding + shown + kArrowGap + kArrowWidth + kSidePadding, kHeight};
}

QString TitleMenuButton::shownText() const
{
    // At a width of 120, the room for text is 120 - 24 - 16 = 80.
    const int room = width() - 2 * kSidePadding - kArrowGap - kArrowWidth;
    if (textWidth(text()) <= room)
        return text();
    // A negative room is clamped to 0 before it is passed to elidedText.
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideMiddle, std::max(room, 0));
}

void TitleMenuButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor overlay = m_look.overlay(interactionOf(this));
    // With no interaction the overlay is fully transparent, and nothing is drawn.
    if (overlay.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    const QString shown = shownText();
    // The text rectangle is only as wide as the shown text, so the arrow comes right after it.
    const QRect textRect(kSidePadding, 0, textWidth(shown), height());
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);

    // right()+1 is the first pixel past the text. For an 80 px text the arrow starts at 12 + 80 +
    // 6 = 98.
    const qreal left = textRect.right() + 1 + kArrowGap;
    // The arrow is centred vertically: (40 - 5) / 2 = 17.5.
    const qreal top = (height() - kArrowHeight) / 2.0;
    QPainterPath arrow;
    arrow.moveTo(left, top);
    arrow.lineTo(left + kArrowWidth, top);
    arrow.lineTo(left + kArrowWidth / 2.0, top + kArrowHeight);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);

    if (m_look.showsRing(this))
        FocusRing::paint(p, rect(), kCornerRadius);
}

} // namespace ui
