#pragma once

#include <QColor>
#include <QTextBrowser>

namespace ui {

// Read-only formatted text laid out to the width of its box, scrolling vertically when taller.
// It has no background of its own, so it shows the surface it sits on.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);

    // One colour for all text the fragment does not colour itself.
    void setDefaultTextColor(const QColor &color);
    // Space between the view's edges and the text; it scrolls with the text.
    void setTextMargins(const QMargins &margins);
    // Shows an HTML fragment (no document, head or body element needed).
    void setFragment(const QString &html);

private:
    void applyMargins();
    void collapseLoneLineBreaks();

    QMargins m_margins;
};

} // namespace ui
