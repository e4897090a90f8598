#include "ui/FormAlert.h"

#include "ui/InteractionLook.h"
#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int kCaptionPixelSize = 13;
constexpr int kFieldPixelSize = 15;
constexpr int kNotePixelSize = 13;
constexpr int kRowGap = 10;    // between one field and the next caption
constexpr int kCaptionGap = 4; // between a caption and its field
constexpr qreal kFieldRadius = 6;
constexpr int kButtonPadding = 10;
const QColor kCaptionColor(0xFF5A5A60);
const QColor kBorderColor(0, 0, 0, 60);
const QColor kProblemColor(0xFFD70015);
const QColor kButtonInk(0xFF007AFF);
// As the alert's own actions: a press darkens, the keyboard focus too and wears the ring.
const InteractionLook kButtonLook{
    .highlight = Qt::black, .focus = 16 / 255.0, .pressed = 30 / 255.0, .focusRing = true};

void setFontPixelSize(QWidget *w, int size)
{
    QFont f = w->font();
    f.setPixelSize(size);
    w->setFont(f);
}

QLabel *plainLabel(const QString &text, int pixelSize, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setFontPixelSize(label, pixelSize);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// A value that may be longer than its room: shortened in the middle, where a path keeps its
// start and its last folder; the whole text is its tooltip.
class ElidedLabel : public QLabel {
public:
    ElidedLabel()
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};

// A framed text button beside a value, in the alert's action blue.
class ChoiceButton : public QAbstractButton {
public:
    explicit ChoiceButton(const QString &text)
    {
        setText(text);
        trackInteraction(this);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFontPixelSize(this, kFieldPixelSize);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm = fontMetrics();
        return {fm.horizontalAdvance(text()) + 2 * kButtonPadding, fm.height() + kButtonPadding};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(kBorderColor);
        p.setBrush(Qt::white);
        p.drawRoundedRect(frame, kFieldRadius, kFieldRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(kButtonLook.overlay(interactionOf(this)));
        p.drawRoundedRect(frame, kFieldRadius, kFieldRadius);
        p.setPen(kButtonInk);
        p.drawText(rect(), Qt::AlignCenter, text());
        if (kButtonLook.showsRing(this))
            FocusRing::paint(p, rect(), kFieldRadius);
    }
};
} // namespace

FormAlert::FormAlert(const QString &title, const QString &acceptText, QWidget *parent)
    : AlertDialog(title, nullptr, parent)
    , m_form(new QWidget)
    , m_fields(new QVBoxLayout)
    , m_note(plainLabel({}, kNotePixelSize, kCaptionColor))
    , m_problem(plainLabel({}, kNotePixelSize, kProblemColor))
{
    setObjectName(QStringLiteral("formAlert"));
    setMaximumBoxWidth(kWidth);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(0);
    m_note->setObjectName(QStringLiteral("formNote"));
    m_note->hide();
    m_problem->setObjectName(QStringLiteral("formProblem"));
    // Read out as it comes, as the user types: what stands in the way is heard, not only seen.
    setAccessibleRole(m_problem, QAccessible::AlertMessage);
    m_problem->hide();
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCaptionGap);
    column->addLayout(m_fields);
    column->addSpacing(kCaptionGap);
    column->addWidget(m_note);
    column->addWidget(m_problem);
    setContent(m_form);

    // Cancel first, the accepting action at the trailing edge, as iOS lays out a question.
    m_cancel = addAction(QStringLiteral("Cancel"), ActionStyle::Normal);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_accept = addAction(acceptText, ActionStyle::Default);
    m_accept->setObjectName(QStringLiteral("accept"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (Navigator *n = Navigator::of(this))
            n->pop();
    });
    connect(m_accept, &QAbstractButton::clicked, this, [this] {
        if (m_accept->isEnabled())
            Q_EMIT accepted();
    });
}

void FormAlert::startRow()
{
    if (m_fields->count() > 0)
        m_fields->addSpacing(kRowGap);
}

QLabel *FormAlert::addCaption(const QString &text)
{
    startRow();
    QLabel *caption = plainLabel(text, kCaptionPixelSize, kCaptionColor);
    m_fields->addWidget(caption);
    m_fields->addSpacing(kCaptionGap);
    return caption;
}

QLineEdit *FormAlert::addTextField(const QString &label)
{
    QLabel *caption = addCaption(label);
    auto *field = new QLineEdit;
    setFontPixelSize(field, kFieldPixelSize);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    // The field's frame in the alert's rounded look, its line thicker and coloured in focus.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid rgba(0, 0, 0, 60);"
                       " border-radius: %1px; padding: 5px 7px; }"
                       " QLineEdit:focus { border: 2px solid %2; padding: 4px 6px; }")
            .arg(kFieldRadius)
            .arg(palette().color(QPalette::Highlight).name()));
    m_fields->addWidget(field);
    // The first field is where the user starts typing.
    if (!m_hasField)
        setInitialFocus(field);
    m_hasField = true;
    return field;
}

FormAlert::Choice FormAlert::addChoice(const QString &label, const QString &buttonText)
{
    QLabel *caption = addCaption(label);
    auto *value = new ElidedLabel;
    setFontPixelSize(value, kFieldPixelSize);
    auto *button = new ChoiceButton(buttonText);
    button->setAccessibleName(buttonText);
    caption->setBuddy(button);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowGap);
    row->addWidget(value, 1);
    row->addWidget(button);
    m_fields->addLayout(row);
    return {value, button};
}

QCheckBox *FormAlert::addCheckBox(const QString &text)
{
    startRow();
    // Its own text is its label: no caption above it.
    auto *box = new QCheckBox(text);
    setFontPixelSize(box, kFieldPixelSize);
    m_fields->addWidget(box);
    return box;
}

void FormAlert::setNote(const QString &text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

void FormAlert::setProblem(const QString &text)
{
    const bool changed = text != m_problem->text();
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
    updateAccept();
    if (changed && !text.isEmpty()) {
        QAccessibleEvent alert(m_problem, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void FormAlert::setAcceptable(bool acceptable)
{
    m_acceptable = acceptable;
    updateAccept();
}

void FormAlert::updateAccept()
{
    m_accept->setEnabled(m_acceptable && m_problem->text().isEmpty());
}

} // namespace ui
