#include "ui/TextRow.h"

#include "ui/InteractionLook.h"

#include <QKeyEvent>
#include <QPainter>

namespace ui {

namespace {
// The row darkens: a little under the mouse, more with the keyboard on it, most when pressed.
const InteractionLook kRowLook{
    .highlight = Qt::black, .hover = 0.04, .focus = 0.10, .pressed = 0.12, .focusRing = true};
} // namespace

TextRow::TextRow(const QString &text, int height, QWidget *parent)
    : QAbstractButton(parent)
    , m_height(height)
{
    setText(text);
    trackInteraction(this);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextRow::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize TextRow::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2 * kPaddingX, m_height};
}

void TextRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kRowLook.overlay(interactionOf(this)));
    p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::Text));
    p.setFont(font());
    // Leading spaces are part of some rows' text, so the text is drawn as it stands.
    p.drawText(rect().adjusted(kPaddingX, 0, -kPaddingX, 0),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    if (kRowLook.showsRing(this))
        FocusRing::paint(p, rect());
}

void TextRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace ui
