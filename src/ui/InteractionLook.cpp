/*
 * Tracks how each kit control got its focus, works out which interaction state it shows, and
 * paints the two-line focus ring. An application-wide event filter records whether the last press
 * was a key or a pointer. trackInteraction adds a watcher to the control that records the focus
 * reason on each FocusIn, and it consults that filter when the window stack hands focus on.
 * hasKeyboardFocus and interactionOf find that watcher as a direct child of the control, so they
 * return false for keyboard focus until trackInteraction has run on it. setAccessibleRole stores a
 * role as a property, and a factory installed on its first call turns that property into a
 * KitAccessible.
 */
#include "ui/InteractionLook.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace ui {

const QColor FocusRing::kOuter(0x1A, 0x1A, 0x1A);
const QColor FocusRing::kInner(Qt::white);

namespace {

// The dynamic property that setAccessibleRole writes and kitAccessibleFactory reads; a widget
// without it gets no KitAccessible.
constexpr auto kRoleProperty = "ui.accessibleRole";

// Which kind of input the user touched last, for the whole application: the focus the window stack
// hands on shows a ring after a key and none after a click, as a browser's :focus-visible does.
class InputModality final : public QObject {
public:
    // Built on first use, parented to the application and installed as its event filter, so it
    // sees every event before the receiving object does; the QPointer lets a later call build a
    // new one once this one has been deleted.
    static InputModality &instance()
    {
        static QPointer<InputModality> modality;
        if (!modality) {
            modality = new InputModality(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(modality);
        }
        return *modality;
    }
    bool keyboard() const { return m_keyboard; }

protected:
    // Only a press changes the flag; moves, wheel turns and releases leave it as it was. The event
    // is always passed on, so nothing is consumed here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_keyboard = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
    bool m_keyboard = false;
};

// Remembers, for the control it belongs to, how its focus last came, and repaints the control when
// the focus comes or goes. On a button, Enter clicks.
class FocusReasonWatcher final : public QObject {
    Q_OBJECT
public:
    // Parented to the control, so it dies with it and is found by hasKeyboardFocus as a direct
    // child.
    explicit FocusReasonWatcher(QWidget *control)
        : QObject(control)
    {
        control->installEventFilter(this);
    }
    bool keyboard() const { return m_keyboard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *control = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            remember(static_cast<QFocusEvent *>(event)->reason());
            repaint(control);
            break;
        case QEvent::FocusOut:
            repaint(control);
            break;
        case QEvent::KeyPress:
            // The keypad modifier is masked so keypad Enter counts like Return; with Shift, Ctrl
            // or an auto-repeat the key passes on untouched. Returning true consumes the key, so
            // the button never handles this Enter itself.
            if (auto *button = qobject_cast<QAbstractButton *>(control)) {
                const auto *key = static_cast<QKeyEvent *>(event);
                const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
                const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
                if (enter && mods == Qt::NoModifier && !key->isAutoRepeat()) {
                    button->click();
                    return true;
                }
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Mouse, menu-bar and any other reasons fall to the default and show no ring.
    void remember(Qt::FocusReason reason)
    {
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_keyboard = true;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            // The focus comes back to where it was; it keeps the look it had.
            break;
        case Qt::OtherFocusReason:
            // Handed on by the window stack: a page opened by a key shows where the keys are.
            m_keyboard = InputModality::instance().keyboard();
            break;
        default:
            m_keyboard = false;
            break;
        }
    }
    static void repaint(QWidget *control)
    {
        control->update();
        // A scrolling view paints itself on its viewport.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
            area->viewport()->update();
    }

    // False until the first FocusIn, so a control that has never had focus counts as having no
    // keyboard focus.
    bool m_keyboard = false;
};

// A kit control as a screen reader sees it, with the role it was given. A button keeps its press.
class KitAccessible final : public QAccessibleWidget {
public:
    KitAccessible(QWidget *control, QAccessible::Role role)
        : QAccessibleWidget(control, role)
    {}

    // When no name was set, a button is announced by its trimmed text; other widgets keep the base
    // answer, even if it is empty.
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
                text = button->text().trimmed();
        }
        return text;
    }
    // A disabled button offers no press or show-menu action; an enabled one lists it first, named
    // by its role.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button() && button()->isEnabled())
            names.prepend(role() == QAccessible::ButtonMenu ? showMenuAction() : pressAction());
        return names;
    }
    // Both action names click the button, so a menu button opens its menu just as a click does.
    void doAction(const QString &name) override
    {
        if (button() && (name == pressAction() || name == showMenuAction()))
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(widget()); }
};

// Returning null for non-widgets and for widgets without the role property leaves them to the
// interface Qt would otherwise make.
QAccessibleInterface *kitAccessibleFactory(const QString &, QObject *object)
{
    auto *control = qobject_cast<QWidget *>(object);
    if (!control)
        return nullptr;
    const QVariant role = control->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new KitAccessible(control, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

// Rest gives 0 whatever the fields hold; the final return covers a value outside the enum.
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

// Example: a highlight with hover 0.08 gives that colour at alpha 0.08; a state whose opacity is 0
// or negative gives transparent, so nothing is laid over the control.
QColor InteractionLook::overlay(Interaction state) const
{
    const qreal a = opacity(state);
    if (a <= 0)
        return Qt::transparent;
    QColor c = highlight;
    c.setAlphaF(a);
    return c;
}

bool InteractionLook::showsRing(const QWidget *control) const
{
    return focusRing && hasKeyboardFocus(control);
}

// Example with kLineWidth 2, bounds 0,0,100×40 and radius 8: the outer path is 1,1,98×38 with
// radius 7, so its 2 px pen covers pixels 0–2; the inner path is 3,3,94×34 with radius 5 and
// covers 2–4. Small radii clamp to 0. save/restore leave the caller's pen, brush and hints
// unchanged.
void FocusRing::paint(QPainter &painter, const QRectF &bounds, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kLineWidth / 2.0;
    const QRectF outer = bounds.adjusted(half, half, -half, -half);
    const QRectF inner = outer.adjusted(kLineWidth, kLineWidth, -kLineWidth, -kLineWidth);
    const qreal outerRadius = std::max<qreal>(0, radius - half);
    const qreal innerRadius = std::max<qreal>(0, outerRadius - kLineWidth);
    painter.setPen(QPen(kOuter, kLineWidth));
    painter.drawRoundedRect(outer, outerRadius, outerRadius);
    painter.setPen(QPen(kInner, kLineWidth));
    painter.drawRoundedRect(inner, innerRadius, innerRadius);
    painter.restore();
}

// Calling instance() here creates the application filter before the first key or click, so
// OtherFocusReason reads a flag that reflects real input.
void trackInteraction(QWidget *control)
{
    control->setAttribute(Qt::WA_Hover);
    InputModality::instance();
    new FocusReasonWatcher(control);
}

// A control without a watcher, one that does not hold focus now, or one whose focus came by click
// all give false.
bool hasKeyboardFocus(const QWidget *control)
{
    if (!control->hasFocus())
        return false;
    const auto *watcher =
        control->findChild<FocusReasonWatcher *>(QString(), Qt::FindDirectChildrenOnly);
    return watcher && watcher->keyboard();
}

bool keyboardInUse()
{
    return InputModality::instance().keyboard();
}

// isDown is checked before underMouse, so a press shows over hover.
Interaction pointerInteractionOf(const QAbstractButton *button)
{
    if (button->isDown())
        return Interaction::Pressed;
    if (button->underMouse())
        return Interaction::Hover;
    return Interaction::Rest;
}

// Example: a hovered button with keyboard focus gives Focus; the same button held down gives
// Pressed.
Interaction interactionOf(const QAbstractButton *button)
{
    const Interaction pointer = pointerInteractionOf(button);
    if (pointer == Interaction::Pressed)
        return pointer;
    return hasKeyboardFocus(button) ? Interaction::Focus : pointer;
}

// The function-local static installs the factory once, on the first call, for every later control.
void setAccessibleRole(QWidget *control, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    control->setProperty(kRoleProperty, static_cast<int>(role));
    // A control announces its text as it is made, which leaves the interface of its class in the
    // cache; the next look-up makes the one with the role.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace ui

#include "InteractionLook.moc"
