#include "ui/IconButton.h"

#include <QFocusEvent>
#include <QPainter>

namespace ui {

IconButton::IconButton(const QIcon &icon, int size, int iconSize, const QColor &highlight,
                       QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_highlight(highlight)
{
    setIcon(icon);
    setIconSize(QSize(iconSize, iconSize));
    setFixedSize(size, size);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason r = event->reason();
    m_keyboardFocus =
        r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    qreal opacity = 0;
    if (isDown())
        opacity = 0.24;
    else if (underMouse())
        opacity = 0.12;
    else if (hasFocus() && m_keyboardFocus)
        opacity = 0.18;
    if (opacity > 0) {
        QColor c = m_highlight;
        c.setAlphaF(opacity);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    const QSize is = iconSize();
    const QRect target((width() - is.width()) / 2, (height() - is.height()) / 2, is.width(),
                       is.height());
    icon().paint(&p, target);
}

} // namespace ui
