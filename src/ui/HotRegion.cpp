#include "ui/HotRegion.h"

#include <QPainter>

namespace ui {

HotRegion::HotRegion(const QColor &highlight, QWidget *parent)
    : QAbstractButton(parent)
    , m_highlight(highlight)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void HotRegion::paintEvent(QPaintEvent *)
{
    qreal opacity = 0;
    if (isDown())
        opacity = 0.16;
    else if (underMouse() || hasFocus())
        opacity = 0.08;
    if (opacity == 0)
        return;
    QPainter p(this);
    QColor c = m_highlight;
    c.setAlphaF(opacity);
    p.fillRect(rect(), c);
}

} // namespace ui
