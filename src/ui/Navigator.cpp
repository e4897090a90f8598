#include "ui/Navigator.h"

#include "ui/FocusChain.h"
#include "ui/Motion.h"
#include "ui/Notice.h"

#include <QKeySequence>
#include <QLabel>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QShortcut>

namespace ui {

namespace {
constexpr int kPushMs = 300;
constexpr int kPopMs = 220;
} // namespace

Navigator::Navigator(QWidget *home, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    home->setParent(this);
    home->setGeometry(rect());
    home->show();
    m_layers.append({home, LayerKind::Page, nullptr});
    // The home page itself holds the keyboard until the user moves it, as a document does: the
    // window's first Tab then lands on the page's first control instead of the one after it.
    home->setFocus(Qt::OtherFocusReason);

    // The platform's back action: Esc on a desktop, the Back key on phones.
    for (const auto &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Back)}) {
        auto *back = new QShortcut(key, this);
        back->setContext(Qt::WindowShortcut);
        connect(back, &QShortcut::activated, this, &Navigator::pop);
    }
}

Navigator::~Navigator() = default;

Navigator *Navigator::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return nullptr;
}

void Navigator::push(QWidget *layer, LayerKind kind)
{
    QWidget *focus = window()->focusWidget();
    layer->setParent(this);
    layer->setGeometry(rect());
    m_layers.append({layer, kind, isAncestorOf(focus) ? focus : nullptr});
    updateInput();
    layer->show();
    layer->raise();
    raiseNotice();

    const int ms = transitionMs(this, kPushMs);
    if (kind == LayerKind::Page && ms > 0) {
        auto *slide = new QPropertyAnimation(layer, "pos", layer);
        slide->setDuration(ms);
        slide->setStartValue(QPoint(0, height()));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        connect(slide, &QPropertyAnimation::finished, this, &Navigator::updateVisibility);
        layer->move(0, height());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        updateVisibility();
    }
    // Keyboard focus moves into the new layer, so Tab never reaches a covered page.
    focusInto(layer);
    Q_EMIT topChanged(layer);
}

void Navigator::pop()
{
    if (m_layers.size() <= 1)
        return;
    const Layer gone = m_layers.takeLast();
    updateVisibility();
    updateInput();
    animateOut(gone.widget);
    // Whatever plays the departure lies over the layers; the notice stays on top of it.
    raiseNotice();
    // The keyboard goes back to the control that opened the layer, if it is still there to take it.
    QWidget *below = top();
    QWidget *opener = gone.opener;
    if (opener && below && (opener == below || below->isAncestorOf(opener)) &&
        opener->isVisibleTo(below) && opener->isEnabled())
        opener->setFocus(Qt::OtherFocusReason);
    else if (below)
        focusInto(below);
    Q_EMIT topChanged(top());
}

void Navigator::focusInto(QWidget *layer)
{
    // A layer that has put the focus on a control of its own keeps that choice.
    QWidget *chosen = layer->focusWidget();
    if (chosen && layer->isAncestorOf(chosen) && chosen->isVisibleTo(layer)) {
        chosen->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget *first = firstTabStop(layer))
        first->setFocus(Qt::OtherFocusReason);
    else
        layer->setFocus(Qt::OtherFocusReason);
}

void Navigator::animateOut(QWidget *layer)
{
    const int ms = transitionMs(this, kPopMs);
    const bool animate = ms > 0 && layer->isVisible();
    auto *leaving = dynamic_cast<LeavingLayer *>(layer);
    QPixmap snapshot;
    if (animate && leaving)
        leaving->playLeaving(this, ms);
    else if (animate)
        snapshot = layer->grab();

    // Detach at once: whatever the popped layer still has pending (a load that completes later)
    // finds no stack any more and does nothing. It is deleted once the current event is done.
    layer->hide();
    layer->setParent(nullptr);
    layer->deleteLater();

    if (snapshot.isNull())
        return;
    auto *ghost = new QLabel(this);
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setPixmap(snapshot);
    ghost->setGeometry(rect());
    ghost->show();
    ghost->raise();
    auto *slide = new QPropertyAnimation(ghost, "pos", ghost);
    slide->setDuration(ms);
    slide->setStartValue(QPoint(0, 0));
    slide->setEndValue(QPoint(0, height()));
    slide->setEasingCurve(QEasingCurve::InCubic);
    connect(slide, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget *Navigator::top() const
{
    return m_layers.isEmpty() ? nullptr : m_layers.last().widget;
}

QWidget *Navigator::home() const
{
    return m_layers.isEmpty() ? nullptr : m_layers.first().widget;
}

QWidget *Navigator::layerAt(int index) const
{
    return index >= 0 && index < m_layers.size() ? m_layers.at(index).widget : nullptr;
}

void Navigator::showNotice(const QString &text, const QString &actionText,
                           const std::function<void()> &action)
{
    if (!m_notice)
        m_notice = new Notice(this);
    m_notice->reposition(m_noticeTopInset);
    m_notice->showText(text, actionText, action);
}

void Navigator::setNoticeTopInset(int inset)
{
    m_noticeTopInset = inset;
    if (m_notice)
        m_notice->reposition(inset);
}

Notice *Navigator::notice() const
{
    return m_notice;
}

void Navigator::raiseNotice()
{
    if (m_notice)
        m_notice->raiseAll();
}

void Navigator::updateVisibility()
{
    // A layer is visible unless an opaque page lies above it.
    bool covered = false;
    for (qsizetype i = m_layers.size() - 1; i >= 0; --i) {
        QWidget *w = m_layers.at(i).widget;
        w->setVisible(!covered);
        if (m_layers.at(i).kind == LayerKind::Page)
            covered = true;
    }
}

void Navigator::updateInput()
{
    for (qsizetype i = 0; i < m_layers.size(); ++i)
        m_layers.at(i).widget->setAttribute(Qt::WA_TransparentForMouseEvents,
                                            i != m_layers.size() - 1);
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Layer &layer : std::as_const(m_layers))
        layer.widget->setGeometry(rect());
    if (m_notice)
        m_notice->reposition(m_noticeTopInset);
}

} // namespace ui
