#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace ui {

// A layer of the Navigator that dims everything below it with a scrim and holds one surface, a
// child placed by the subclass. A press on the scrim outside the surface pops the layer, so every
// dimmed overlay closes the same way as the platform's back action closes it.
class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    explicit OverlayLayer(const QColor &scrim, QWidget *parent = nullptr);

    QColor scrimColor() const { return m_scrim; }
    QWidget *surface() const { return m_surface; }
    // Where the surface is now, in the layer's coordinates; empty before there is one.
    QRect surfaceRect() const;

protected:
    // The layer does not own the geometry of `surface`; the subclass places it.
    void setSurface(QWidget *surface);
    // Tab and the arrow keys then go round the layer's own children only: what lies dimmed below is
    // out of reach of the keyboard as it is of a click.
    void setFocusKeptInside(bool kept) { m_focusKeptInside = kept; }

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Widgets.
    QPointer<QWidget> m_surface;
    // State.
    QColor m_scrim;
    bool m_focusKeptInside = false;
};

} // namespace ui
