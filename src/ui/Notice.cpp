/*
 * Shows a short message over its parent, with a dismiss button and an optional action button. Both
 * buttons are created with the notice's parent as their parent, not the notice, so they are its
 * siblings. This is why reposition places them over the notice's right edge in parent coordinates,
 * why raiseAll lifts all three, and why the destructor deletes them. showText sets the text,
 * callback and margins, then positions and shows everything and starts the single-shot timer. The
 * timeout or a dismiss hides the notice, and hideEvent then hides the buttons and drops the
 * callback.
 */
#include "ui/Notice.h"

#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/InteractionLook.h"
#include "ui/TextRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ui {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
constexpr int kTextPadding = 16;
constexpr int kVerticalPadding = 14;
constexpr int kDismissSize = 32;
constexpr int kDismissIconSize = 18;
constexpr int kDismissGap = 4;
constexpr int kPixelSize = 14;
constexpr qreal kRadius = 4;
const QColor kSurface(0xFF323232);
// An action reads as one: a light blue, bold, on the dark surface.
const QColor kActionColor(0xFF90CAF9);
} // namespace

Notice::Notice(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_dismiss(new IconButton(Icons::close(Qt::white), kDismissSize, kDismissIconSize, Qt::white,
                               parent))
    , m_action(new TextRow(QString(), kDismissSize, parent))
{
    setObjectName(QStringLiteral("notice"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks on the message itself reach the layer beneath; only the sibling buttons take the
    // mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A screen reader hears the message when it shows, wherever the focus is.
    setAccessibleRole(this, QAccessible::AlertMessage);
    m_label->setObjectName(QStringLiteral("noticeText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    QFont f = m_label->font();
    f.setPixelSize(kPixelSize);
    m_label->setFont(f);
    auto *layout = new QHBoxLayout(this);
    // The right-hand padding leaves room for the dismiss control laid over it.
    layout->setContentsMargins(kTextPadding, kVerticalPadding, kDismissSize + 2 * kDismissGap,
                               kVerticalPadding);
    layout->addWidget(m_label);

    m_dismiss->setObjectName(QStringLiteral("noticeDismiss"));
    m_dismiss->setToolTip(tr("Close"));
    m_dismiss->setAccessibleName(tr("Close"));
    m_dismiss->hide();
    connect(m_dismiss, &QAbstractButton::clicked, this, &Notice::dismiss);

    m_action->setObjectName(QStringLiteral("noticeAction"));
    m_action->setTextColor(kActionColor);
    QFont actionFont = m_label->font();
    actionFont.setWeight(QFont::Bold);
    m_action->setFont(actionFont);
    m_action->hide();
    // The callback is copied first because dismiss hides the notice and hideEvent clears
    // m_callback.
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        // Dismissed first: what the action opens may take the window's focus for a while.
        const std::function<void()> callback = m_callback;
        dismiss();
        if (callback)
            callback();
    });

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Notice::dismiss);
    hide();
}

// The buttons belong to the parent, not to this widget, so they would outlive it without these
// deletes.
Notice::~Notice()
{
    delete m_dismiss;
    delete m_action;
}

void Notice::showText(const QString &text, const QString &actionText,
                      const std::function<void()> &action)
{
    m_label->setText(text);
    setAccessibleName(text);
    m_callback = action;
    m_action->setText(actionText);
    m_action->setAccessibleName(actionText);
    // Example: an action whose sizeHint is 60 wide gives a right margin of 32 + 8 + 60 + 4 = 104;
    // without an action it is 40.
    const bool withAction = !actionText.isEmpty();
    // The right-hand padding leaves room for the controls laid over it.
    const int controls = kDismissSize + 2 * kDismissGap +
                         (withAction ? m_action->sizeHint().width() + kDismissGap : 0);
    layout()->setContentsMargins(kTextPadding, kVerticalPadding, controls, kVerticalPadding);
    if (parentWidget())
        reposition(m_topInset);
    show();
    m_dismiss->show();
    m_action->setVisible(withAction);
    raiseAll();
    m_timer.start(kVisibleMs);
    // Sent after show, so a screen reader announces the message that is now on screen.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString Notice::text() const
{
    return m_label->text();
}

// A hidden notice stays hidden; only a visible one gets its time reset.
void Notice::keepFor(int ms)
{
    if (isVisible())
        m_timer.start(ms);
}

TextRow *Notice::actionButton() const
{
    // Null whenever the notice offers no action or is not showing.
    return m_action && m_action->isVisible() ? m_action.data() : nullptr;
}

// Example: a parent 400 wide gives w = min(560, 400 − 32) = 368 at x = 16. The height comes from
// heightForWidth, since the label wraps, and falls back to sizeHint. box.right() is the last
// pixel, so the dismiss button ends 4 px inside the edge. The action sits 4 px to its left with
// the same top and height.
void Notice::reposition(int topInset)
{
    m_topInset = topInset;
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int w = std::max(0, std::min(kMaxWidth, area.width() - 2 * kMargin));
    const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
    setGeometry(area.x() + (area.width() - w) / 2, area.y() + topInset + kMargin, w, h);
    const QRect box = geometry();
    m_dismiss->setGeometry(box.right() - kDismissGap - kDismissSize + 1,
                           box.top() + (box.height() - kDismissSize) / 2, kDismissSize,
                           kDismissSize);
    const int actionWidth = m_action->sizeHint().width();
    m_action->setGeometry(m_dismiss->geometry().left() - kDismissGap - actionWidth,
                          m_dismiss->geometry().top(), actionWidth, kDismissSize);
}

void Notice::raiseAll()
{
    raise();
    m_dismiss->raise();
    m_action->raise();
}

void Notice::dismiss()
{
    m_timer.stop();
    hide();
}

// The buttons are siblings, so hiding the notice alone would leave them on screen.
void Notice::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_dismiss)
        m_dismiss->hide();
    if (m_action)
        m_action->hide();
    m_callback = nullptr;
}

// WA_TranslucentBackground keeps the corners outside the rounded rectangle clear.
void Notice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kSurface);
    p.drawRoundedRect(rect(), kRadius, kRadius);
}

} // namespace ui
