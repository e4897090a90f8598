#pragma once

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace ui {

class IconButton;

// Every page: a title bar (background colour, bold white title, a white control at its leading
// edge), a body, and a white background. Subclasses build their widgets once and re-apply what
// depends on the window's size in relayout(), which runs before the first show and on every
// resize.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    enum class Leading {
        None,
        Close, // pushed full-screen pages: pops the page
        Menu,  // pages with a drawer: emits menuRequested()
    };
    static constexpr int kTitleBarHeight = 56;
    static constexpr int kTitlePixelSize = 20;
    // The page's background, on which whatever lies directly on the page stands.
    static constexpr QRgb kBackground = 0xFFFFFFFF;

    explicit PageFrame(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setTitleBarColor(const QColor &color);
    QColor titleBarColor() const;
    void setLeading(Leading leading);
    Leading leading() const { return m_leading; }
    // A white icon control at the trailing edge of the title bar, after those added before it,
    // named by `name` for its tooltip and for screen readers. `shortcut` clicks it while the
    // page is the top layer of its stack; an empty one leaves it to the pointer and Tab.
    IconButton *addTrailingAction(const QIcon &icon, const QString &name,
                                  const QKeySequence &shortcut = {});
    QList<IconButton *> trailingActions() const { return m_trailing; }
    // A control of the page's own at the trailing edge of the title bar, after those added
    // before it; the title bar takes ownership.
    void addTrailingWidget(QWidget *widget);

    QWidget *titleBar() const { return m_titleBar; }
    QLabel *titleLabel() const { return m_title; }
    IconButton *leadingButton() const { return m_leadingButton; }
    QWidget *body() const { return m_body; }

    // Tab goes from the title bar's controls through `controls` in the order given; a page lists
    // its body's controls in reading order, and whatever the title bar holds comes first, in its
    // own order, whenever it was added. Without a list the body's controls go in the order made.
    void setReadingOrder(const QList<QWidget *> &controls);

Q_SIGNALS:
    void menuRequested();

protected:
    virtual void relayout() {}
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The keyboard stays on the page: what lies under it, or slides out over it, is out of reach.
    bool focusNextPrevChild(bool next) override;

private:
    // Widgets.
    QWidget *m_titleBar;
    IconButton *m_leadingButton;
    QLabel *m_title;
    QList<IconButton *> m_trailing;
    QWidget *m_body;
    void applyReadingOrder();

    // State.
    Leading m_leading = Leading::None;
    QList<QPointer<QWidget>> m_readingOrder;
};

} // namespace ui
