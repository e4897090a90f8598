#include "ui/Card.h"

#include "ui/Shadow.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

// Paints the card's shadow beneath it, in the card's parent.
class CardShadow : public QWidget {
public:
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
        Shadow::paint(p, QRectF(e, e, m_card->width(), m_card->height()), m_card->radius(),
                      m_card->elevation(), m_card->shadowColor(),
                      opaque ? Shadow::Shape::Opaque : Shadow::Shape::Translucent);
    }

private:
    QPointer<Card> m_card;
};

// The solid middle of an opaque card, as a widget of its own below the card's content. The
// toolkit paints nothing beneath what an opaque widget covers, so the page's background is not
// filled first under a card that may cover most of a large window.
class CardCore final : public QWidget {
public:
    explicit CardCore(QWidget *card)
        : QWidget(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
    }
};

Card::Card(QWidget *parent)
    : QWidget(parent)
    , m_core(new CardCore(this))
{
    syncShadow();
    syncCore();
}

Card::~Card()
{
    if (m_shadow)
        m_shadow->deleteLater();
}

void Card::setBackground(const QColor &color)
{
    m_background = color;
    syncCore();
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
    syncCore();
}

void Card::setBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    syncCore();
    update();
}

int Card::contentInset() const
{
    // A corner's curve stays within radius·(1 − 1/√2) of both edges.
    return static_cast<int>(std::ceil(m_radius * (1.0 - 1.0 / std::sqrt(2.0))));
}

int Card::cornerSize() const
{
    // A border's line turns its corners within its own width, whatever the radius.
    return std::max(static_cast<int>(std::ceil(m_radius)), m_borderWidth);
}

void Card::setContent(QWidget *content, const QMargins &margins)
{
    const int inset = contentInset();
    auto atLeast = [inset](int m) { return std::max(m, inset); };
    delete layout();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(atLeast(margins.left()), atLeast(margins.top()),
                            atLeast(margins.right()), atLeast(margins.bottom()));
    box->addWidget(content);
}

void Card::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect all = rect();
    const int w = m_borderWidth;
    // The outline of a card as big as `box`: its background, then its border along the inside.
    const auto outline = [&](const QRectF &box) {
        p.setRenderHint(QPainter::Antialiasing);
        if (m_background.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_background);
            p.drawRoundedRect(box, m_radius, m_radius);
        }
        if (w > 0) {
            // The pen is centred on the path: inset by half its width to keep the line inside.
            const qreal half = w / 2.0;
            p.setPen(QPen(m_borderColor, w));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(half, half, -half, -half), m_radius - half,
                              m_radius - half);
        }
    };
    // A card can fill most of a large window. Only its corners need the antialiased outline:
    // the rest is solid, and painting it as plain rectangles gives the same pixels at a
    // fraction of the cost. The corner squares and the rest never overlap, so a translucent
    // colour is laid once on every pixel, as by one outline. A card too small for two whole
    // corners side by side is outlined whole.
    const int c = cornerSize();
    if (all.width() <= 2 * c || all.height() <= 2 * c) {
        outline(QRectF(all));
        return;
    }
    // The core paints itself; the toolkit has already taken it out of the region.
    const QRegion &dirty = event->region();
    const QRect corner(0, 0, c, c);
    const QList<QPoint> corners{all.topLeft(), QPoint(all.right() - c + 1, all.top()),
                                QPoint(all.left(), all.bottom() - c + 1),
                                QPoint(all.right() - c + 1, all.bottom() - c + 1)};
    QRegion straight(all);
    for (const QPoint &at : corners)
        straight -= corner.translated(at);
    const QRegion inside(all.adjusted(w, w, -w, -w));
    if (m_background.alpha() > 0) {
        // An opaque border hides the background under it; a translucent one lies over it.
        const QRegion under = w > 0 && m_borderColor.alpha() == 255 ? inside : QRegion(all);
        for (const QRect &r : (straight & under) & dirty)
            p.fillRect(r, m_background);
    }
    if (w > 0) {
        for (const QRect &r : (straight - inside) & dirty)
            p.fillRect(r, m_borderColor);
    }
    // Each corner is that of the smallest card with a straight pixel between its corners, laid
    // in the same place: within the corner, its outline is the same path on the same pixels, and
    // it is quicker to draw than the whole card's.
    const int small = 2 * c + 1;
    for (const QPoint &at : corners) {
        const QRect square = corner.translated(at);
        if (!dirty.intersects(square))
            continue;
        p.setClipRect(square);
        const QPoint from(at.x() == all.left() ? all.left() : all.right() + 1 - small,
                          at.y() == all.top() ? all.top() : all.bottom() + 1 - small);
        outline(QRectF(QRect(from, QSize(small, small))));
    }
}

bool Card::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        syncCore();
        syncShadow();
        break;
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

void Card::syncCore()
{
    // Between the rows of the corners and inside the border: there the card is its background
    // colour and nothing else.
    const int rows = cornerSize();
    const QRect core = rect().adjusted(m_borderWidth, rows, -m_borderWidth, -rows);
    if (m_background.alpha() < 255 || core.isEmpty()) {
        m_core->hide();
        return;
    }
    QPalette pal = m_core->palette();
    pal.setColor(QPalette::Window, m_background);
    m_core->setPalette(pal);
    m_core->setGeometry(core);
    m_core->lower();
    m_core->show();
}

void Card::syncShadow()
{
    if (m_elevation <= 0) {
        // A flat card has nothing below it.
        delete m_shadow;
        return;
    }
    if (!parentWidget()) {
        if (m_shadow)
            m_shadow->hide();
        return;
    }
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
