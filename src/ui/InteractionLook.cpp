#include "ui/InteractionLook.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>

namespace ui {

namespace {

// Remembers, for the button it belongs to, how its focus last came.
class FocusReasonWatcher final : public QObject {
    Q_OBJECT
public:
    explicit FocusReasonWatcher(QAbstractButton *button)
        : QObject(button)
    {
        button->installEventFilter(this);
    }
    bool keyboard() const { return m_keyboard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                m_keyboard = true;
                break;
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason:
                // The focus comes back to where it was; it keeps the look it had.
                break;
            default:
                m_keyboard = false;
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_keyboard = false;
};

} // namespace

qreal InteractionLook::opacity(Interaction state) const
{
    switch (state) {
    case Interaction::Rest:
        return 0;
    case Interaction::Hover:
        return hover;
    case Interaction::Focus:
        return focus;
    case Interaction::Pressed:
        return pressed;
    }
    return 0;
}

QColor InteractionLook::overlay(Interaction state) const
{
    const qreal a = opacity(state);
    if (a <= 0)
        return Qt::transparent;
    QColor c = highlight;
    c.setAlphaF(a);
    return c;
}

bool InteractionLook::showsRing(const QAbstractButton *button) const
{
    return focusRing && hasKeyboardFocus(button);
}

void trackInteraction(QAbstractButton *button)
{
    button->setAttribute(Qt::WA_Hover);
    new FocusReasonWatcher(button);
}

bool hasKeyboardFocus(const QAbstractButton *button)
{
    if (!button->hasFocus())
        return false;
    const auto *watcher =
        button->findChild<FocusReasonWatcher *>(QString(), Qt::FindDirectChildrenOnly);
    return watcher && watcher->keyboard();
}

Interaction pointerInteractionOf(const QAbstractButton *button)
{
    if (button->isDown())
        return Interaction::Pressed;
    if (button->underMouse())
        return Interaction::Hover;
    return Interaction::Rest;
}

Interaction interactionOf(const QAbstractButton *button)
{
    const Interaction pointer = pointerInteractionOf(button);
    if (pointer == Interaction::Pressed)
        return pointer;
    return hasKeyboardFocus(button) ? Interaction::Focus : pointer;
}

} // namespace ui

#include "InteractionLook.moc"
