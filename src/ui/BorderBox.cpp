#include "ui/BorderBox.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ui {

BorderBox::BorderBox(const QColor &color, int width, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_width(width)
    , m_radius(radius)
{}

void BorderBox::setContent(QWidget *content, int padding)
{
    delete layout();
    auto *box = new QVBoxLayout(this);
    const int m = m_width + padding;
    box->setContentsMargins(m, m, m, m);
    box->addWidget(content);
}

void BorderBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color, m_width));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the path: inset by half its width to keep the line inside the box.
    const qreal half = m_width / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius - half,
                      m_radius - half);
}

} // namespace ui
