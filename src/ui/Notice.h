#pragma once

#include "ui/IconButton.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace ui {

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

    void showText(const QString &text);
    QString text() const;
    IconButton *dismissButton() const { return m_dismiss; }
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
    // State.
    QTimer m_timer;
};

} // namespace ui
