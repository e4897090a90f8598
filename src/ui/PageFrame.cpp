#include "ui/PageFrame.h"

#include "ui/FocusChain.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/InteractionLook.h"
#include "ui/Navigator.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int kLeadingSize = 56;
constexpr int kIconSize = 24;
constexpr int kTitleSpacing = 16; // from the leading control, or the edge, to the title
// Trailing controls are narrower, so that several fit beside the title on a phone; with the
// edge inset their icons' centres stand as far from the trailing edge as the leading icon's
// from the leading edge.
constexpr int kTrailingSize = 48;
constexpr int kTrailingEdgeInset = (kLeadingSize - kTrailingSize) / 2;

void fill(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}
} // namespace

PageFrame::PageFrame(QWidget *parent)
    : QWidget(parent)
    , m_titleBar(new QWidget(this))
    , m_leadingButton(new IconButton(QIcon(), kLeadingSize, kIconSize, Qt::white, m_titleBar))
    , m_title(new QLabel(m_titleBar))
    , m_body(new QWidget(this))
{
    fill(this, QColor::fromRgba(kBackground));
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setFixedHeight(kTitleBarHeight);
    // Until a page chooses its own, the bar wears the theme's accent.
    fill(m_titleBar, palette().color(QPalette::Highlight));

    m_leadingButton->setObjectName(QStringLiteral("leadingButton"));
    m_leadingButton->hide();
    connect(m_leadingButton, &IconButton::clicked, this, [this] {
        if (m_leading == Leading::Close) {
            if (Navigator *nav = Navigator::of(this))
                nav->pop();
        } else if (m_leading == Leading::Menu) {
            Q_EMIT menuRequested();
        }
    });

    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(kTitlePixelSize);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(pal);
    // The title keeps its distance from the leading control, or from the edge without one.
    m_title->setContentsMargins(kTitleSpacing, 0, 0, 0);

    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(0, 0, kTitleSpacing, 0);
    bar->setSpacing(0);
    bar->addWidget(m_leadingButton);
    bar->addWidget(m_title, 1);

    m_body->setObjectName(QStringLiteral("body"));
    // A screen reader entering the page names it, by its title.
    setAccessibleRole(this, QAccessible::Pane);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_body, 1);
}

void PageFrame::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

QString PageFrame::title() const
{
    return m_title->text();
}

void PageFrame::setTitleBarColor(const QColor &color)
{
    fill(m_titleBar, color);
}

QColor PageFrame::titleBarColor() const
{
    return m_titleBar->palette().color(QPalette::Window);
}

void PageFrame::setLeading(Leading leading)
{
    m_leading = leading;
    switch (leading) {
    case Leading::None:
        m_leadingButton->hide();
        break;
    case Leading::Close:
        m_leadingButton->setIcon(Icons::close(Qt::white));
        m_leadingButton->setToolTip(tr("Close"));
        m_leadingButton->setAccessibleName(tr("Close"));
        m_leadingButton->show();
        break;
    case Leading::Menu:
        m_leadingButton->setIcon(Icons::menu(Qt::white));
        m_leadingButton->setToolTip(tr("Open navigation menu"));
        m_leadingButton->setAccessibleName(tr("Open navigation"));
        m_leadingButton->show();
        break;
    }
}

IconButton *PageFrame::addTrailingAction(const QIcon &icon, const QString &name,
                                         const QKeySequence &shortcut)
{
    auto *button = new IconButton(icon, kTrailingSize, kIconSize, Qt::white, m_titleBar);
    button->setToolTip(name);
    button->setAccessibleName(name);
    auto *bar = static_cast<QHBoxLayout *>(m_titleBar->layout());
    if (m_trailing.isEmpty()) {
        QMargins margins = bar->contentsMargins();
        margins.setRight(kTrailingEdgeInset);
        bar->setContentsMargins(margins);
    }
    bar->addWidget(button);
    m_trailing.append(button);
    if (!shortcut.isEmpty()) {
        auto *key = new QShortcut(shortcut, button);
        key->setContext(Qt::WindowShortcut);
        // A covered page keeps its widgets, and an overlay leaves them visible: only the page
        // the user is looking at, with nothing over it, answers its keys.
        connect(key, &QShortcut::activated, button, [this, button] {
            const Navigator *nav = Navigator::of(this);
            if ((!nav || nav->top() == this) && button->isEnabled())
                button->click();
        });
    }
    return button;
}

void PageFrame::addTrailingWidget(QWidget *widget)
{
    widget->setParent(m_titleBar);
    auto *bar = static_cast<QHBoxLayout *>(m_titleBar->layout());
    // A control of its own carries its own padding, as the trailing icons do.
    QMargins margins = bar->contentsMargins();
    margins.setRight(kTrailingEdgeInset);
    bar->setContentsMargins(margins);
    bar->addWidget(widget);
}

void PageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PageFrame::setReadingOrder(const QList<QWidget *> &controls)
{
    m_readingOrder.clear();
    for (QWidget *w : controls)
        m_readingOrder.append(w);
    applyReadingOrder();
}

void PageFrame::applyReadingOrder()
{
    QList<QWidget *> body;
    for (const QPointer<QWidget> &w : std::as_const(m_readingOrder))
        body.append(w.data());
    if (m_readingOrder.isEmpty())
        body = tabStops(m_body, false);
    chainTabOrder(tabStops(m_titleBar, false) + body);
}

void PageFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Again as the page comes into view: a control added to the title bar later joins the order
    // where it stands.
    applyReadingOrder();
    // A page that comes into view, opened or uncovered, tells a screen reader its title; the
    // focus that comes with it names the control.
    QAccessibleEvent named(m_title, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

bool PageFrame::focusNextPrevChild(bool next)
{
    return moveFocusWithin(this, next) || QWidget::focusNextPrevChild(next);
}

} // namespace ui
