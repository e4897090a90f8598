#pragma once

#include <QAccessible>
#include <QColor>
#include <QRectF>

class QAbstractButton;
class QPainter;
class QWidget;

namespace ui {

// The states a kit control shows. Where several hold at once the later one shows: a press shows
// over keyboard focus, and keyboard focus over hover.
enum class Interaction { Rest, Hover, Focus, Pressed };

// How one kind of button marks its states: its highlight colour laid over it at an opacity for each
// state (nothing at rest), and a focus ring while the keyboard focus is on it.
struct InteractionLook {
    QColor highlight = {};
    qreal hover = 0;
    qreal focus = 0;
    qreal pressed = 0;
    bool focusRing = false;

    qreal opacity(Interaction state) const;
    // The highlight at the state's opacity; transparent when the state shows nothing.
    QColor overlay(Interaction state) const;
    bool showsRing(const QWidget *control) const;
};

// The focus ring every control wears, whatever lies under it: a dark line outside a light one,
// so one of the two stands out on white, on the primary blue and on every step colour.
struct FocusRing {
    static constexpr int kLineWidth = 2; // each of the two lines
    // The room a text view keeps free at its edges for the ring: both lines and a gap, so the
    // ring never lies over a letter, scrolled or not.
    static constexpr int kRoom = 2 * kLineWidth + 2;
    static const QColor kOuter;
    static const QColor kInner;
    // Paints the ring just inside `bounds`, its outer corners rounded by `radius`.
    static void paint(QPainter &painter, const QRectF &bounds, qreal radius = 0);
};

// Sets `control` up to be looked at: it repaints when the mouse comes and goes and when the focus
// comes and goes, and it remembers whether its focus came from the keyboard. A button also
// answers Enter as it answers Space. Every kit control calls it once.
void trackInteraction(QWidget *control);
// Focus that came by Tab, Backtab or a shortcut, or that the window stack gave while the user was
// at the keyboard. Focus that a click gives shows nothing, and neither does focus that the stack
// gives after a click: a page opened with the mouse does not light its first control.
bool hasKeyboardFocus(const QWidget *control);
// Whether the user's last press was a key (true) or a mouse button or a touch (false).
bool keyboardInUse();
// The strongest state that holds for `button` now.
Interaction interactionOf(const QAbstractButton *button);
// The same, leaving the focus out: for looks that show focus apart, with a ring.
Interaction pointerInteractionOf(const QAbstractButton *button);

// What a screen reader is told `control` is, where its class alone says too little (a plain widget
// that groups a section, the box of a dialog, a button that opens a menu). Set while the control is
// made, before a screen reader has been told of it.
void setAccessibleRole(QWidget *control, QAccessible::Role role);

} // namespace ui
