#pragma once

#include <QColor>

class QAbstractButton;

namespace ui {

// The states a kit button shows. Where several hold at once the later one shows: a press shows over
// keyboard focus, and keyboard focus over hover.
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
    bool showsRing(const QAbstractButton *button) const;
};

// Sets `button` up to be looked at: it repaints when the mouse comes and goes, and it remembers
// whether its focus came from the keyboard. Every kit button calls it once.
void trackInteraction(QAbstractButton *button);
// Focus that came by Tab, Backtab or a shortcut. Focus that a click or the window stack gives shows
// nothing, so a page that opens does not light its first control.
bool hasKeyboardFocus(const QAbstractButton *button);
// The strongest state that holds for `button` now.
Interaction interactionOf(const QAbstractButton *button);
// The same, leaving the focus out: for looks that show focus apart, with a ring.
Interaction pointerInteractionOf(const QAbstractButton *button);

} // namespace ui
