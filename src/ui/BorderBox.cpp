#include "ui/BorderBox.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>

namespace ui {

BorderBox::BorderBox(const QColor &color, int width, qreal radius, QWidget *parent)
    : Card(parent)
{
    setBackground(Qt::transparent);
    setElevation(0);
    setRadius(radius);
    setBorder(color, width);
}

void BorderBox::setContent(QWidget *content, int padding)
{
    m_content = content;
    const int m = borderWidth() + padding;
    Card::setContent(content, QMargins(m, m, m, m));
}

bool BorderBox::forward(QMouseEvent *event)
{
    if (m_forwarding || !m_pressesReachContent || !m_content || !m_content->isEnabled())
        return false;
    // A scrolling view takes its clicks on its viewport; the room around that (where a text
    // view keeps its focus ring) is as dead as the padding, and comes here too.
    QWidget *target = m_content;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
        target = area->viewport();
    if (target->width() <= 0 || target->height() <= 0)
        return false;
    const QPointF at = target->mapFrom(this, event->position());
    const QPointF nearest(std::clamp<qreal>(at.x(), 0, target->width() - 1),
                          std::clamp<qreal>(at.y(), 0, target->height() - 1));
    if (event->type() == QEvent::MouseButtonPress && m_content->focusPolicy() & Qt::ClickFocus)
        m_content->setFocus(Qt::MouseFocusReason);
    QMouseEvent moved(event->type(), nearest, target->mapToGlobal(nearest), event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    m_forwarding = true;
    QCoreApplication::sendEvent(target, &moved);
    m_forwarding = false;
    event->setAccepted(moved.isAccepted());
    return true;
}

void BorderBox::mousePressEvent(QMouseEvent *event)
{
    if (!forward(event))
        Card::mousePressEvent(event);
}

void BorderBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!forward(event))
        Card::mouseDoubleClickEvent(event);
}

void BorderBox::mouseMoveEvent(QMouseEvent *event)
{
    // Only a drag that began with a press here; the pointer passing over changes nothing.
    if (event->buttons() == Qt::NoButton || !forward(event))
        Card::mouseMoveEvent(event);
}

void BorderBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!forward(event))
        Card::mouseReleaseEvent(event);
}

} // namespace ui
