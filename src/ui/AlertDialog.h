#pragma once

#include "ui/OverlayLayer.h"

#include <QList>

class QLabel;
class QScrollArea;
class QAbstractButton;

namespace ui {

// A compact alert in the middle of the window over a dimmed barrier, in the style of iOS: the
// title at the top, content below it that scrolls once the alert would be taller than the
// window, and the actions side by side along the bottom edge. It is an overlay layer of the
// Navigator; a click on the barrier pops it. Ctrl+Enter triggers the default action.
class AlertDialog : public OverlayLayer {
    Q_OBJECT
public:
    enum class ActionStyle {
        Normal,
        Default,     // bold label
        Destructive, // red label
    };
    static constexpr int kWidth = 270;
    static constexpr int kMinMargin = 24; // between the alert and the window's edges

    AlertDialog(const QString &title, QWidget *content, QWidget *parent = nullptr);

    // An alert with `text` (plain, never markup) and one "OK", which closes it, pushed over
    // `context`'s stack; null when `context` lies on none.
    static AlertDialog *inform(QWidget *context, const QString &title, const QString &text);

    // The actions only report the press; the owner decides what happens and closes the alert.
    QAbstractButton *addAction(const QString &text, ActionStyle style);
    QList<QAbstractButton *> actions() const { return m_actions; }

    QWidget *box() const { return m_box; }
    QLabel *titleLabel() const { return m_title; }
    QScrollArea *contentArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBox();

    // Widgets.
    QWidget *m_box;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_contentHolder;
    QWidget *m_actionRow;
    QList<QAbstractButton *> m_actions;
};

} // namespace ui
