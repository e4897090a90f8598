#pragma once

#include <QList>

class QWidget;

namespace ui {

// The controls under `root` that Tab stops at, in the order Tab visits them; with `shownOnly`
// false, also those hidden for now.
QList<QWidget *> tabStops(const QWidget *root, bool shownOnly = true);
// The first of them; null when there is none.
QWidget *firstTabStop(const QWidget *root);
// Moves the focus to the next (or previous) tab stop under `root`, going round at the ends and
// never leaving it: the layers of the window stack keep the keyboard to themselves. False when
// `root` holds no tab stop.
bool moveFocusWithin(QWidget *root, bool next);
// Makes Tab visit `controls` one after another, in the order given; null entries are left out.
void chainTabOrder(const QList<QWidget *> &controls);

} // namespace ui
