/*
 * Builds a panel on a white background that holds `content` in a scroll area. Its width is worked
 * out in panelGeometry and it is placed on every resize. On its first show it slides in from the
 * leading edge. The layer repaints on each step of that slide, because the shadow is painted by
 * the layer around the panel's current geometry. playLeaving builds a fading scrim and a snapshot
 * of the panel on `stage`, where they outlive the drawer, and slides them out.
 */
#include "ui/SideDrawer.h"

#include "ui/Motion.h"
#include "ui/Navigator.h"
#include "ui/Shadow.h"

#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int kSlideMs = 250;
const QColor kScrim(0, 0, 0, 138);
} // namespace

SideDrawer::SideDrawer(QWidget *content, qreal elevation, QWidget *parent)
    : OverlayLayer(kScrim, parent)
    , m_panel(new QWidget(this))
    , m_scroll(new QScrollArea(m_panel))
    , m_elevation(elevation)
{
    setObjectName(QStringLiteral("drawer"));
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    setSurface(m_panel);
    // The dimmed page beside the drawer is out of reach of the keyboard as it is of a tap, so no
    // key can open a page under the drawer.
    setFocusKeptInside(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(pal);
    m_panel->setAutoFillBackground(true);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab stops at the rows, not at the list around them; reaching a row scrolls it into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    auto *box = new QVBoxLayout(m_panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_scroll);
}

QRect SideDrawer::panelGeometry() const
{
    // The panel takes the content's width plus the scroll bar's, but never less than
    // kDefaultWidth. A content hint of 280 plus a 12 px bar gives 292, which is raised to 304.
    const int wanted =
        std::max(kDefaultWidth, m_scroll->widget()->sizeHint().width() +
                                    m_scroll->verticalScrollBar()->sizeHint().width());
    // The panel always leaves kMinGap of the page showing. On a 320-wide layer, 304 is cut to 264.
    // Below 56 px of width the result would be negative, so it is clamped to 0.
    const int w = std::max(0, std::min(wanted, width() - kMinGap));
    // In a right-to-left layout the leading edge is the right one.
    const int x = isRightToLeft() ? width() - w : 0;
    return {x, 0, w, height()};
}

void SideDrawer::resizeEvent(QResizeEvent *event)
{
    OverlayLayer::resizeEvent(event);
    m_panel->setGeometry(panelGeometry());
}

void SideDrawer::showEvent(QShowEvent *event)
{
    OverlayLayer::showEvent(event);
    // The slide plays only on the first show. Later shows keep the geometry that resizeEvent set.
    if (m_slidIn)
        return;
    m_slidIn = true;
    // The panel is placed at its final spot first, which is where it stays when transitionMs gives
    // 0.
    m_panel->setGeometry(panelGeometry());
    const int ms = transitionMs(this, kSlideMs);
    if (ms == 0)
        return;
    const QRect end = panelGeometry();
    // A panel 264 wide at x=0 starts at x=-264, wholly off screen.
    const int away = isRightToLeft() ? end.width() : -end.width();
    auto *slide = new QPropertyAnimation(m_panel, "pos", m_panel);
    slide->setDuration(ms);
    slide->setStartValue(end.topLeft() + QPoint(away, 0));
    slide->setEndValue(end.topLeft());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide, &QPropertyAnimation::valueChanged, this, [this] { update(); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace {

// The dimming of a drawer that has gone, fading out.
class FadingScrim final : public QWidget {
public:
    FadingScrim(const QColor &color, QWidget *stage)
        : QWidget(stage)
        , m_color(color)
    {
        // Clicks pass through to whatever is under the fading dimming.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setShare(qreal share)
    {
        m_share = share;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor c = m_color;
        // The colour's own alpha is scaled, so a share of 0.5 turns 138 into 69.
        c.setAlphaF(c.alphaF() * m_share);
        QPainter(this).fillRect(rect(), c);
    }

private:
    QColor m_color;
    qreal m_share = 1;
};

} // namespace

void SideDrawer::playLeaving(QWidget *stage, int ms)
{
    // Both are children of `stage`, not of this drawer, so they can keep playing after the drawer
    // is gone.
    auto *scrim = new FadingScrim(scrimColor(), stage);
    scrim->setObjectName(QStringLiteral("leavingDrawerScrim"));
    scrim->setGeometry(stage->rect());
    auto *ghost = new QLabel(stage);
    ghost->setObjectName(QStringLiteral("leavingDrawer"));
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setPixmap(m_panel->grab());
    // The panel's rectangle, mapped into the stage's coordinates.
    const QRect from(m_panel->mapTo(stage, QPoint(0, 0)), m_panel->size());
    ghost->setGeometry(from);
    scrim->show();
    ghost->show();
    scrim->raise();
    ghost->raise();

    // In left-to-right layouts, -right()-1 moves the whole width off the left edge: left 0, width
    // 264 gives -264. In right-to-left layouts, on a 400-wide stage, left 136 moves by 264 to
    // x=400.
    const int away = isRightToLeft() ? stage->width() - from.left() : -from.right() - 1;
    auto *slide = new QPropertyAnimation(ghost, "pos", ghost);
    slide->setDuration(ms);
    slide->setStartValue(from.topLeft());
    slide->setEndValue(from.topLeft() + QPoint(away, 0));
    slide->setEasingCurve(QEasingCurve::InCubic);
    // The fade follows elapsed time linearly, while the slide eases. At 125 of 250 ms the share is
    // 0.5.
    connect(slide, &QPropertyAnimation::valueChanged, scrim, [scrim, slide] {
        scrim->setShare(1 - slide->currentTime() / qreal(slide->duration()));
    });
    connect(slide, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
    connect(slide, &QPropertyAnimation::finished, scrim, &QObject::deleteLater);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void SideDrawer::paintEvent(QPaintEvent *event)
{
    // The base layer paints first, so the shadow lies over it. Radius 0 matches the panel's square
    // corners.
    OverlayLayer::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The panel fills itself white over its shadow.
    Shadow::paint(p, m_panel->geometry(), 0, m_elevation, Qt::black, Shadow::Shape::Opaque);
}

} // namespace ui
