#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui {

class Notice;

// A layer that leaves in its own way when it is popped, instead of sliding down as pages do.
class LeavingLayer {
public:
    LeavingLayer() = default;
    virtual ~LeavingLayer() = default;
    Q_DISABLE_COPY_MOVE(LeavingLayer)
    // Plays the departure over `stage` in `ms`; the layer itself is gone right after the call,
    // so whatever moves must belong to `stage`.
    virtual void playLeaving(QWidget *stage, int ms) = 0;
};

// The stack of layers that fills the window: the home page at the bottom, full-screen pages
// pushed over it, and overlays (a drawer, an alert) that leave the layer below visible.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum class LayerKind {
        Page,    // opaque, full-screen, slides up from the bottom
        Overlay, // translucent; the layers below stay visible and alive
    };

    // Takes ownership of `home`, which is never popped.
    explicit Navigator(QWidget *home, QWidget *parent = nullptr);
    ~Navigator() override;

    // The stack that `context` lives in, or nullptr once its layer has been popped.
    static Navigator *of(const QWidget *context);

    // Takes ownership and shows `layer` on top; the keyboard goes to its first control, or to
    // the one it has chosen itself.
    void push(QWidget *layer, LayerKind kind = LayerKind::Page);
    // Removes the top layer, unless it is the home page, and shows the one below unchanged; the
    // keyboard goes back to the control that had it when the layer came.
    void pop();

    QWidget *top() const;
    QWidget *home() const;
    int depth() const { return static_cast<int>(m_layers.size()); }
    QWidget *layerAt(int index) const;

    // A message over whatever is on top that blocks nothing; it goes by itself or when
    // dismissed. It shows `inset` below the top edge, where the pages' title bars end.
    // With an `actionText`, the notice also offers that action, which calls `action`.
    void showNotice(const QString &text, const QString &actionText = {},
                    const std::function<void()> &action = {});
    void setNoticeTopInset(int inset);
    Notice *notice() const;

Q_SIGNALS:
    void topChanged(QWidget *top);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Layer {
        QWidget *widget;
        LayerKind kind;
        // Where the keyboard was when the layer came; it goes back there when the layer goes.
        QPointer<QWidget> opener;
    };
    // The keyboard goes to the first control of the layer on top (or to whatever it chose itself).
    void focusInto(QWidget *layer);
    // Pages hidden under an opaque page cost nothing to paint; they keep all their state.
    void updateVisibility();
    // Only the top layer takes the mouse: a page sliding in, or one on its way out, leaves the
    // page below it in sight, and a second click there must not act on it.
    void updateInput();
    void animateOut(QWidget *layer);
    void raiseNotice();

    // State.
    QList<Layer> m_layers;
    QPointer<Notice> m_notice;
    int m_noticeTopInset = 0;
};

} // namespace ui
