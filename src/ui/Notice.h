#pragma once

#include "ui/IconButton.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace ui {

class TextRow;

// A short message near the top of the window that neither covers nor blocks a control: clicks
// on it go through to whatever lies below, except on its own dismiss control. It goes by itself
// after a while, or at once when dismissed.
class Notice : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleMs = 6000;

    // `parent` is the stack it shows over; the dismiss control is a sibling of the notice
    // there, since a widget that lets clicks through does so for all of its children.
    explicit Notice(QWidget *parent);
    ~Notice() override;

    // Shows `text`; with an `actionText`, also a control of that name that calls `action` and
    // then dismisses the notice.
    void showText(const QString &text, const QString &actionText = {},
                  const std::function<void()> &action = {});
    QString text() const;
    // Keeps the notice shown for `ms` from now, in place of kVisibleMs: longer for one whose
    // action is a way back.
    void keepFor(int ms);
    // How long the notice stays from when it was shown, or last kept.
    int visibleMs() const { return m_timer.interval(); }
    IconButton *dismissButton() const { return m_dismiss; }
    // The action's control, while the notice shows one; null otherwise.
    TextRow *actionButton() const;
    // Keeps it centred below `topInset` (where the pages' title bars end) in its parent.
    void reposition(int topInset);
    // Over everything else in its parent, its dismiss control on top.
    void raiseAll();
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Widgets.
    QLabel *m_label;
    QPointer<IconButton> m_dismiss;
    QPointer<TextRow> m_action;
    // State.
    QTimer m_timer;
    std::function<void()> m_callback;
    int m_topInset = 0;
};

} // namespace ui
