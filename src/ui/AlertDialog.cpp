#include "ui/AlertDialog.h"

#include "ui/InteractionLook.h"
#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

namespace {
const QColor kBarrier(0, 0, 0, 100);
const QColor kSurface(0xFFF4F4F6);
const QColor kHairlineColor(0, 0, 0, 50);
const QColor kActionBlue(0xFF007AFF);
const QColor kActionRed(0xFFFF3B30);
constexpr qreal kRadius = 14;
constexpr int kActionHeight = 44;
constexpr int kPadding = 16;    // at the sides of the title and the content, and under the content
constexpr int kTopPadding = 20; // above the title
constexpr int kTitleGap = 12;   // between the title and the content
constexpr int kHairlineWidth = 1;
constexpr int kTitlePixelSize = 17;
constexpr int kActionPixelSize = 17;
constexpr int kDetailsPixelSize = 13;
constexpr int kDetailsGap = 8;        // above the disclosure, and between it and the details
constexpr int kDisclosureHeight = 28; // room enough for a finger
const QColor kDetailsText(0xFF5A5A60);
// A press darkens an action, and so does the keyboard focus, more lightly; hover shows nothing.
const InteractionLook kActionLook{
    .highlight = Qt::black, .focus = 16 / 255.0, .pressed = 30 / 255.0, .focusRing = true};

class AlertBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kSurface);
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
        // The box itself holds the focus when the alert opens: reached by keys, it says so.
        if (hasKeyboardFocus(this))
            FocusRing::paint(p, rect(), kRadius);
    }
};

class ActionButton : public QAbstractButton {
public:
    ActionButton(const QString &text, AlertDialog::ActionStyle style, QWidget *parent)
        : QAbstractButton(parent)
        , m_style(style)
    {
        setText(text);
        trackInteraction(this);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kActionHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = font();
        f.setPixelSize(kActionPixelSize);
        if (style == AlertDialog::ActionStyle::Default)
            f.setWeight(QFont::DemiBold);
        setFont(f);
    }
    QSize sizeHint() const override { return {80, kActionHeight}; }
    bool isDefault() const { return m_style == AlertDialog::ActionStyle::Default; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kActionLook.overlay(interactionOf(this)));
        QColor ink = m_style == AlertDialog::ActionStyle::Destructive ? kActionRed : kActionBlue;
        // An action that cannot be taken now (a name still missing) is greyed, as iOS does.
        if (!isEnabled())
            ink.setAlphaF(0.35);
        p.setPen(ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
        if (kActionLook.showsRing(this))
            FocusRing::paint(p, rect());
    }

private:
    AlertDialog::ActionStyle m_style;
};

// "Details" with a chevron that points right while closed and down while open; checked is open.
class DisclosureButton : public QAbstractButton {
public:
    explicit DisclosureButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Details"));
        setCheckable(true);
        trackInteraction(this);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(kDetailsPixelSize);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + chevronRoom() + 2 * kPad,
                kDisclosureHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), kActionLook.overlay(pointerInteractionOf(this)));
        const qreal side = fontMetrics().height() * 0.3;
        const QPointF mid(kPad + side, height() / 2.0);
        QPolygonF chevron;
        if (isChecked())
            chevron << mid + QPointF(-side, -side / 2) << mid + QPointF(0, side / 2)
                    << mid + QPointF(side, -side / 2);
        else
            chevron << mid + QPointF(-side / 2, -side) << mid + QPointF(side / 2, 0)
                    << mid + QPointF(-side / 2, side);
        p.setPen(QPen(kActionBlue, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(chevron);
        p.setFont(font());
        p.drawText(rect().adjusted(kPad + chevronRoom(), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
        if (kActionLook.showsRing(this))
            FocusRing::paint(p, rect(), 4);
    }

private:
    static constexpr int kPad = 6;
    int chevronRoom() const { return fontMetrics().height(); }
};

QFrame *hairline(QFrame::Shape shape, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(kHairlineWidth);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, kHairlineColor);
    line->setPalette(pal);
    if (shape == QFrame::HLine)
        line->setFixedHeight(kHairlineWidth);
    else
        line->setFixedWidth(kHairlineWidth);
    return line;
}
} // namespace

AlertDialog::AlertDialog(const QString &title, QWidget *content, QWidget *parent)
    : OverlayLayer(kBarrier, parent)
    , m_box(new AlertBox(this))
    , m_title(new QLabel(title, m_box))
    , m_scroll(new QScrollArea(m_box))
    , m_contentHolder(new QWidget)
    , m_actionRow(new QWidget(m_box))
{
    setObjectName(QStringLiteral("alert"));
    m_box->setObjectName(QStringLiteral("alertBox"));
    setSurface(m_box);
    // Tab goes round the alert's own controls, as a click reaches nothing under the barrier.
    setFocusKeptInside(true);
    // The box is the first control, and takes the focus when the alert opens, so no input inside
    // grabs the keyboard; a screen reader announces it as the dialog it is, by its title.
    m_box->setFocusPolicy(Qt::StrongFocus);
    trackInteraction(m_box);
    setAccessibleRole(m_box, QAccessible::Dialog);
    m_box->setAccessibleName(title);

    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont tf = m_title->font();
    tf.setPixelSize(kTitlePixelSize);
    tf.setWeight(QFont::DemiBold);
    m_title->setFont(tf);

    auto *holder = new QVBoxLayout(m_contentHolder);
    holder->setContentsMargins(kPadding, 0, kPadding, kPadding);
    if (content)
        holder->addWidget(content);
    else
        m_scroll->hide(); // nothing to show, and no room taken from the title
    m_contentHolder->installEventFilter(this);
    m_scroll->setObjectName(QStringLiteral("alertContent"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab stops at what it holds
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the room the title and the actions leave (placeBox measures it): never
    // a line of a long title.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_scroll->setWidget(m_contentHolder);
    // Both after setWidget, which turns the filling on: the box's own surface shows through.
    m_contentHolder->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *actions = new QHBoxLayout(m_actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);

    auto *column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, kTopPadding, 0, 0);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kPadding, 0, kPadding, kTitleGap);
    titleRow->addWidget(m_title);
    column->addLayout(titleRow);
    column->addWidget(m_scroll, 1);
    column->addWidget(hairline(QFrame::HLine, m_box));
    column->addWidget(m_actionRow);
}

QAbstractButton *AlertDialog::addAction(const QString &text, ActionStyle style)
{
    auto *row = static_cast<QHBoxLayout *>(m_actionRow->layout());
    if (!m_actions.isEmpty())
        row->addWidget(hairline(QFrame::VLine, m_actionRow));
    auto *button = new ActionButton(text, style, m_actionRow);
    button->setObjectName(QStringLiteral("alertAction%1").arg(m_actions.size()));
    row->addWidget(button, 1);
    if (style == ActionStyle::Default) {
        // Enter may belong to an input of the content (a new line); Ctrl+Enter is the default
        // action's from anywhere in the alert.
        for (const QKeyCombination key :
             {Qt::ControlModifier | Qt::Key_Return, Qt::ControlModifier | Qt::Key_Enter,
              Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter}) {
            auto *shortcut = new QShortcut(QKeySequence(key), this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
        }
    }
    m_actions.append(button);
    // The focus starts on the default action, so Enter and Space answer at once.
    if (style == ActionStyle::Default && !m_initialFocus)
        m_initialFocus = button;
    return button;
}

QAbstractButton *AlertDialog::defaultAction() const
{
    for (QAbstractButton *action : m_actions) {
        if (static_cast<ActionButton *>(action)->isDefault())
            return action;
    }
    return nullptr;
}

void AlertDialog::setInitialFocus(QWidget *control)
{
    m_initialFocus = control;
}

void AlertDialog::setDetails(const QString &text)
{
    if (m_details)
        m_details->deleteLater();
    m_details = new QWidget(m_contentHolder);
    m_details->setObjectName(QStringLiteral("alertDetails"));
    auto *toggle = new DisclosureButton(m_details);
    toggle->setObjectName(QStringLiteral("detailsToggle"));
    auto *label = new QLabel(text, m_details);
    label->setObjectName(QStringLiteral("details"));
    // The reason as the program found it: never markup, and there to be copied into a message.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    label->setFocusPolicy(Qt::StrongFocus);
    QFont f = label->font();
    f.setPixelSize(kDetailsPixelSize);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kDetailsText);
    label->setPalette(pal);
    label->hide();
    connect(toggle, &QAbstractButton::toggled, label, &QWidget::setVisible);
    // The box grows (or scrolls) to hold the details as they open, not at the next resize.
    connect(toggle, &QAbstractButton::toggled, this, [this] { placeBox(); });

    auto *column = new QVBoxLayout(m_details);
    column->setContentsMargins(0, kDetailsGap, 0, 0);
    column->setSpacing(kDetailsGap / 2);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    column->addWidget(label);
    m_contentHolder->layout()->addWidget(m_details);
    m_scroll->show();
    placeBox();
}

void AlertDialog::setContent(QWidget *content)
{
    m_contentHolder->layout()->addWidget(content);
    m_scroll->show();
    placeBox();
}

void AlertDialog::setFooter(QWidget *footer)
{
    auto *column = static_cast<QVBoxLayout *>(m_box->layout());
    if (m_footer) {
        column->removeWidget(m_footer);
        m_footer->deleteLater();
    }
    m_footer = footer;
    // Just above the hairline over the actions.
    column->insertWidget(column->count() - 2, footer, 0, Qt::AlignLeft);
    placeBox();
}

void AlertDialog::setMaximumBoxWidth(int width)
{
    m_maximumBoxWidth = width;
    placeBox();
}

int AlertDialog::boxWidth() const
{
    return std::min(m_maximumBoxWidth, std::max(0, width() - 2 * kMinMargin));
}

int AlertDialog::chromeHeight(int boxWidth) const
{
    const int footer = m_footer && !m_footer->isHidden() ? m_footer->sizeHint().height() : 0;
    return kTopPadding + m_title->heightForWidth(boxWidth - 2 * kPadding) + kTitleGap + footer +
           kHairlineWidth + kActionHeight;
}

int AlertDialog::contentRoom() const
{
    const QMargins holder = m_contentHolder->layout()->contentsMargins();
    return std::max(0, height() - 2 * kMinMargin - chromeHeight(boxWidth()) - holder.top() -
                           holder.bottom());
}

void AlertDialog::placeBox()
{
    const int w = boxWidth();
    // The content spans the box; the title keeps its side padding.
    const int contentWidth = w;
    const int chrome = chromeHeight(w);
    const int content = m_scroll->isHidden() ? 0
                        : m_contentHolder->heightForWidth(contentWidth) > 0
                            ? m_contentHolder->heightForWidth(contentWidth)
                            : m_contentHolder->sizeHint().height();
    const int h = std::min(chrome + content, std::max(0, height() - 2 * kMinMargin));
    m_box->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void AlertDialog::resizeEvent(QResizeEvent *event)
{
    OverlayLayer::resizeEvent(event);
    placeBox();
}

void AlertDialog::showEvent(QShowEvent *event)
{
    OverlayLayer::showEvent(event);
    // Once, as the alert opens: the stack then keeps this choice. Shown again after a page
    // above it went, the focus is the stack's to give back.
    if (m_focusPlaced)
        return;
    m_focusPlaced = true;
    if (QWidget *first = m_initialFocus ? m_initialFocus.data() : m_box;
        first && first->isVisibleTo(this))
        first->setFocus(Qt::OtherFocusReason);
}

void AlertDialog::keyPressEvent(QKeyEvent *event)
{
    // Reaches here only when the control with the focus left Enter alone: the box, a label,
    // a one-line field.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier && m_enterPressesDefault) {
        QAbstractButton *action = defaultAction();
        if (action && action->isEnabled()) {
            if (!event->isAutoRepeat())
                action->click();
            event->accept();
            return;
        }
    }
    OverlayLayer::keyPressEvent(event);
}

bool AlertDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The content grew or shrank (a line typed): the alert follows, up to the window's height.
    if (watched == m_contentHolder && event->type() == QEvent::LayoutRequest)
        placeBox();
    return OverlayLayer::eventFilter(watched, event);
}

QLabel *AlertDialog::messageLabel(const QString &text)
{
    auto *message = new QLabel(text);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    return message;
}

AlertDialog *AlertDialog::inform(QWidget *context, const QString &title, const QString &text)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto *alert = new AlertDialog(title, messageLabel(text));
    QAbstractButton *ok = alert->addAction(tr("OK"), ActionStyle::Default);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QAbstractButton::clicked, alert, [alert] {
        if (Navigator *n = Navigator::of(alert))
            n->pop();
    });
    nav->push(alert, Navigator::LayerKind::Overlay);
    return alert;
}

} // namespace ui
