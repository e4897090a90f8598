#include "ui/RaisedButton.h"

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
} // namespace

RaisedButton::RaisedButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_background(palette().color(QPalette::Highlight))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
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

void RaisedButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RaisedButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RaisedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    const qreal elevation = isDown()    ? kPressedElevation
                            : m_hovered ? kHoverElevation
                                        : kRestingElevation;
    if (isEnabled())
        Shadow::paint(p, shape, kRadius, elevation, Qt::black);

    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(shape, kRadius, kRadius);

    if (hasFocus()) {
        // The ring sits inside the shape so the background stays the button's own colour.
        QPen ring(QColor(255, 255, 255, 170), 2);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(shape.adjusted(3, 3, -3, -3), kRadius - 1, kRadius - 1);
    }

    p.setPen(Qt::white);
    p.setFont(font());
    const QRect label =
        shapeRect().marginsRemoved(m_labelInsets + QMargins(kPaddingX, 0, kPaddingX, 0));
    p.drawText(label, Qt::AlignCenter, text());
}

} // namespace ui
