#pragma once

#include <QColor>
#include <QTextBrowser>

namespace ui {

// Read-only formatted text laid out to the width of its box, scrolling vertically when taller.
// It has no background of its own, so it shows the surface it sits on. Tab stops at it; with the
// focus, the arrow keys, Page Up, Page Down, Home, End and Space scroll it. A screen reader reads
// it as text.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);

    // One colour for all text the fragment does not colour itself.
    void setDefaultTextColor(const QColor &color);
    // Space between the view's edges and the text. The part beyond the focus ring's room
    // scrolls with the text; the ring's room (FocusRing::kRoom) stays, and the text is clipped
    // inside it. Margins smaller than that room are as large as it.
    void setTextMargins(const QMargins &margins);
    // Shows an HTML fragment (no document, head or body element needed).
    void setFragment(const QString &html);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyMargins();
    void collapseLoneLineBreaks();
    void sizeListMarkers();

    QMargins m_margins;
};

} // namespace ui
