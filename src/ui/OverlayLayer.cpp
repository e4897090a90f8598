/*
 * Paints the scrim over the whole layer, pops the layer from its Navigator on a press outside the
 * surface, and, once the subclass asks, keeps Tab focus among its own children.
 */
#include "ui/OverlayLayer.h"

#include "ui/FocusChain.h"
#include "ui/Navigator.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

OverlayLayer::OverlayLayer(const QColor &scrim, QWidget *parent)
    : QWidget(parent)
    , m_scrim(scrim)
{}

QRect OverlayLayer::surfaceRect() const
{
    return m_surface ? m_surface->geometry() : QRect();
}

void OverlayLayer::setSurface(QWidget *surface)
{
    m_surface = surface;
}

void OverlayLayer::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_scrim);
}

void OverlayLayer::mousePressEvent(QMouseEvent *event)
{
    // With no surface yet the rect is empty, so any press pops the layer.
    if (!surfaceRect().contains(event->position().toPoint())) {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool OverlayLayer::focusNextPrevChild(bool next)
{
    if (!m_focusKeptInside)
        return QWidget::focusNextPrevChild(next);
    return moveFocusWithin(this, next);
}

} // namespace ui
