/*
 * Collects, finds and moves between the tab stops under a root widget by walking Qt's focus chain,
 * which rings through the whole window, and sets the order Tab follows. A tab stop is an enabled
 * descendant of the root, never the root itself, that takes Tab focus and, unless hidden ones are
 * asked for, is visible relative to the root.
 */
#include "ui/FocusChain.h"

#include <QWidget>

namespace ui {

namespace {
bool isTabStop(const QWidget *root, const QWidget *w, bool shownOnly = true)
{
    return w != root && root->isAncestorOf(w) && w->isEnabled() &&
           (!shownOnly || w->isVisibleTo(root)) && (w->focusPolicy() & Qt::TabFocus);
}
} // namespace

QList<QWidget *> tabStops(const QWidget *root, bool shownOnly)
{
    QList<QWidget *> stops;
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        // The chain is a ring through the whole window, so it comes back to `root`.
        if (isTabStop(root, w, shownOnly))
            stops.append(w);
    }
    return stops;
}

QWidget *firstTabStop(const QWidget *root)
{
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (isTabStop(root, w))
            return w;
    }
    return nullptr;
}

bool moveFocusWithin(QWidget *root, bool next)
{
    QWidget *focus = root->focusWidget();
    // With no focus under `root`, the walk starts at `root`, so the first step lands on its first
    // or last stop.
    QWidget *start = focus && root->isAncestorOf(focus) ? focus : root;
    QWidget *w = start;
    // The walk ends back at `start`; a focused widget that is the only stop gets the focus again
    // and true is returned.
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (isTabStop(root, w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w != start);
    return false;
}

void chainTabOrder(const QList<QWidget *> &controls)
{
    QWidget *previous = nullptr;
    for (QWidget *w : controls) {
        if (!w)
            continue;
        // Each entry is ordered after the last non-null one, so [a, null, b] chains a to b.
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace ui
