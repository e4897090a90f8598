#include "ui/RaisedButton.h"

#include "ui/InteractionLook.h"
#include "ui/Shadow.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui {

namespace {
// Room kept around the shape for its shadow.
constexpr QMargins kShadowRoom(1, 1, 1, 3);
constexpr qreal kRestingElevation = 2;
constexpr qreal kHoverElevation = 4;
constexpr qreal kPressedElevation = 8;
// No overlay: the background stays the button's own colour; the keyboard focus shows as a ring.
const InteractionLook kButtonLook{.focusRing = true};

qreal elevationFor(Interaction state)
{
    switch (state) {
    case Interaction::Pressed:
        return kPressedElevation;
    case Interaction::Hover:
        return kHoverElevation;
    default:
        return kRestingElevation;
    }
}
} // namespace

RaisedButton::RaisedButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_background(palette().color(QPalette::Highlight))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackInteraction(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RaisedButton::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void RaisedButton::setFontPixelSize(int px)
{
    QFont f = font();
    f.setPixelSize(px);
    setFont(f);
    updateGeometry();
}

void RaisedButton::setLabelInsets(const QMargins &insets)
{
    m_labelInsets = insets;
    updateGeometry();
}

QRect RaisedButton::shapeRect() const
{
    return rect().marginsRemoved(kShadowRoom);
}

QSize RaisedButton::labelSize() const
{
    const QFontMetrics fm(font());
    return fm.size(0, text());
}

QSize RaisedButton::sizeHint() const
{
    const QSize label = labelSize();
    const int w = label.width() + 2 * kPaddingX + m_labelInsets.left() + m_labelInsets.right();
    const int h =
        std::max(kMinHeight, label.height() + m_labelInsets.top() + m_labelInsets.bottom());
    return QSize(w, h).grownBy(kShadowRoom);
}

QSize RaisedButton::minimumSizeHint() const
{
    return QSize(kMinHeight, sizeHint().height());
}

void RaisedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    if (isEnabled())
        Shadow::paint(p, shape, kRadius, elevationFor(pointerInteractionOf(this)), Qt::black);

    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(shape, kRadius, kRadius);

    // The ring lies along the inside of the shape, so the button keeps its size and its colour.
    if (kButtonLook.showsRing(this))
        FocusRing::paint(p, shape, kRadius);

    p.setPen(Qt::white);
    p.setFont(font());
    const QRect label =
        shapeRect().marginsRemoved(m_labelInsets + QMargins(kPaddingX, 0, kPaddingX, 0));
    p.drawText(label, Qt::AlignCenter, text());
}

} // namespace ui
