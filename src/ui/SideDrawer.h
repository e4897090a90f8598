#pragma once

#include "ui/Navigator.h"
#include "ui/OverlayLayer.h"

class QScrollArea;

namespace ui {

// A panel that slides in from the leading edge over a dimmed page, as an overlay layer of the
// Navigator: one pop closes it, and so does a click on the dimmed part.
class SideDrawer : public OverlayLayer, public LeavingLayer {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 304; // wider only when a row needs it
    static constexpr int kMinGap = 56;        // of the page that stays visible beside the drawer

    // Takes `content` into a vertically scrolling area that fills the panel.
    SideDrawer(QWidget *content, qreal elevation, QWidget *parent = nullptr);

    QWidget *panel() const { return m_panel; }
    QScrollArea *scrollArea() const { return m_scroll; }
    qreal elevation() const { return m_elevation; }
    QRect panelGeometry() const;

    // It leaves the way it came: the panel slides back out at the leading edge while the
    // dimming fades.
    void playLeaving(QWidget *stage, int ms) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Widgets.
    QWidget *m_panel;
    QScrollArea *m_scroll;
    // State.
    qreal m_elevation;
    bool m_slidIn = false;
};

} // namespace ui
