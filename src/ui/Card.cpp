/*
 * Paints a rounded card with an optional fill and border, and keeps its shadow in a separate
 * widget beside it in the same parent, grown by the elevation's extent and stacked just under the
 * card. The card re-syncs that shadow on resize, move, show, hide, parent and stacking events, and
 * when its elevation or radius changes. Content goes into a fresh vertical layout whose margins
 * never come closer than the corner's curve.
 */
#include "ui/Card.h"

#include "ui/Shadow.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

// Paints the card's shadow beneath it, in the card's parent.
class CardShadow : public QWidget {
public:
    // Parented to the card's parent rather than the card, so it can reach past the card's edges by
    // the shadow extent on every side.
    explicit CardShadow(Card *card)
        : QWidget(card->parentWidget())
        , m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_card)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int e = Shadow::extent(m_card->elevation());
        const bool opaque = m_card->background().alpha() == 255;
        // The card's rectangle starts at (e, e) because this widget begins e pixels above and to
        // the left of the card; only a fully opaque fill gets the Opaque shape.
        Shadow::paint(p, QRectF(e, e, m_card->width(), m_card->height()), m_card->radius(),
                      m_card->elevation(), m_card->shadowColor(),
                      opaque ? Shadow::Shape::Opaque : Shadow::Shape::Translucent);
    }

private:
    QPointer<Card> m_card;
};

Card::Card(QWidget *parent)
    : QWidget(parent)
{
    syncShadow();
}

Card::~Card()
{
    // The shadow belongs to the parent, not the card, so it is not destroyed along with the card.
    if (m_shadow)
        m_shadow->deleteLater();
}

void Card::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void Card::setElevation(qreal elevation)
{
    m_elevation = elevation;
    syncShadow();
}

void Card::setShadowColor(const QColor &color)
{
    m_shadowColor = color;
    if (m_shadow)
        m_shadow->update();
}

void Card::setRadius(qreal radius)
{
    m_radius = radius;
    update();
    syncShadow();
}

void Card::setBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

// For radius 14: 14 × 0.293 ≈ 4.1, rounded up to 5.
int Card::contentInset() const
{
    // A corner's curve stays within radius·(1 − 1/√2) of both edges.
    return static_cast<int>(std::ceil(m_radius * (1.0 - 1.0 / std::sqrt(2.0))));
}

void Card::setContent(QWidget *content, const QMargins &margins)
{
    const int inset = contentInset();
    auto atLeast = [inset](int m) { return std::max(m, inset); };
    // A widget holds one layout, so the old one goes first; the widgets it held stay children of
    // the card.
    delete layout();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(atLeast(margins.left()), atLeast(margins.top()),
                            atLeast(margins.right()), atLeast(margins.bottom()));
    box->addWidget(content);
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_background.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        p.drawRoundedRect(box, m_radius, m_radius);
    }
    if (m_borderWidth > 0) {
        // The pen is centred on the path: inset by half its width to keep the line inside.
        const qreal half = m_borderWidth / 2.0;
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(half, half, -half, -half), m_radius - half, m_radius - half);
    }
}

bool Card::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        syncShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Card::syncShadow()
{
    if (m_elevation <= 0) {
        // A flat card has nothing below it.
        delete m_shadow;
        return;
    }
    // With no parent there is nowhere to put the shadow; an existing one is hidden, not deleted.
    if (!parentWidget()) {
        if (m_shadow)
            m_shadow->hide();
        return;
    }
    // Made anew when the card has moved to another parent.
    if (!m_shadow || m_shadow->parentWidget() != parentWidget()) {
        delete m_shadow;
        m_shadow = new CardShadow(this);
    }
    const int e = Shadow::extent(m_elevation);
    m_shadow->setGeometry(geometry().adjusted(-e, -e, e, e));
    m_shadow->setVisible(!isHidden());
    m_shadow->stackUnder(this);
    m_shadow->update();
}

} // namespace ui
