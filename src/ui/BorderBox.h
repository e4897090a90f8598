#pragma once

#include "ui/Card.h"

#include <QPointer>

class QMouseEvent;

namespace ui {

// A card that is only its border: a coloured, rounded line with no fill and no elevation, so what
// lies below shows through; its content sits inside the border.
class BorderBox : public Card {
    Q_OBJECT
public:
    BorderBox(const QColor &color, int width, qreal radius, QWidget *parent = nullptr);

    // Lays `content` out inside the border with `padding` between the two.
    void setContent(QWidget *content, int padding);
    // A press anywhere inside the border, in the padding or on the line itself, goes to the
    // content at the nearest point within it, as do the drag and the release that follow: the
    // whole box is where one clicks to type. Off until set.
    void setPressesReachContent(bool reach) { m_pressesReachContent = reach; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Hands `event` on to the content at the point of it nearest to the event's; false when
    // there is nothing to hand it to.
    bool forward(QMouseEvent *event);

    // Widgets.
    QPointer<QWidget> m_content;
    // State.
    bool m_pressesReachContent = false;
    // A forwarded event the content leaves comes back up here: it is not forwarded again.
    bool m_forwarding = false;
};

} // namespace ui
