#pragma once

#include "ui/OverlayLayer.h"

#include <QList>
#include <QPointer>

class QLabel;
class QScrollArea;
class QAbstractButton;

namespace ui {

// A compact alert in the middle of the window over a dimmed barrier, in the style of iOS: the
// title at the top, content below it that scrolls once the alert would be taller than the
// window, and the actions side by side along the bottom edge. It is an overlay layer of the
// Navigator; a click on the barrier, or the back action (Esc), pops it. The focus starts on the
// default action; Enter presses the action that has the focus, and anywhere else in the alert the
// default one (Ctrl+Enter even from an input that takes Enter itself).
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

    // `content` may be null: an alert that is its title and actions only.
    AlertDialog(const QString &title, QWidget *content, QWidget *parent = nullptr);

    // Puts `content` below the title, for an alert made without it.
    void setContent(QWidget *content);
    // Puts `footer` between the content and the actions, at the leading edge: a control beside
    // what the alert is about (a way to its history), which neither scrolls with the content nor
    // is one of the actions.
    void setFooter(QWidget *footer);
    // The box is as wide as the window leaves room for, up to `width` (kWidth until set).
    void setMaximumBoxWidth(int width);
    // The greatest height the content can have before the alert would leave the window.
    int contentRoom() const;
    // The alert's message as content: `text` plain (never markup), wrapped and centred, named
    // "message".
    static QLabel *messageLabel(const QString &text);
    // An alert with `text` (plain, never markup) and one "OK", which closes it, pushed over
    // `context`'s stack; null when `context` lies on none.
    static AlertDialog *inform(QWidget *context, const QString &title, const QString &text);

    // The actions only report the press; the owner decides what happens and closes the alert.
    QAbstractButton *addAction(const QString &text, ActionStyle style);
    QList<QAbstractButton *> actions() const { return m_actions; }
    // The action marked Default; null when there is none.
    QAbstractButton *defaultAction() const;

    // The control that takes the focus when the alert opens, in place of the default action:
    // an input to type into, or the box itself, so that an input waits to be chosen.
    void setInitialFocus(QWidget *control);
    // Whether Enter, where the focus is on no action, presses the default action (the alert's
    // content has no input of its own for it). True until set.
    void setEnterPressesDefault(bool presses) { m_enterPressesDefault = presses; }

    // `text`, plain and selectable, under a "Details" disclosure below the content: the
    // technical reason beside the words the user can act on. Hidden until the disclosure opens.
    void setDetails(const QString &text);

    QWidget *box() const { return m_box; }
    QLabel *titleLabel() const { return m_title; }
    QScrollArea *contentArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBox();
    int boxWidth() const;
    int chromeHeight(int boxWidth) const;

    // Widgets.
    QWidget *m_box;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_contentHolder;
    QWidget *m_footer = nullptr;
    QWidget *m_actionRow;
    QList<QAbstractButton *> m_actions;
    QWidget *m_details = nullptr;
    QPointer<QWidget> m_initialFocus;
    // State.
    int m_maximumBoxWidth = kWidth;
    bool m_enterPressesDefault = true;
    bool m_focusPlaced = false;
};

} // namespace ui
