#include "ui/PopupMenu.h"

#include "ui/InteractionLook.h"
#include "ui/TextRow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int kVerticalPadding = 8;
}

PopupMenu::PopupMenu(QWidget *anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_anchor(anchor)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("popupMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(this, QAccessible::PopupMenu);
    m_column->setContentsMargins(1, kVerticalPadding, 1, kVerticalPadding);
    m_column->setSpacing(0);
}

TextRow *PopupMenu::addEntry(const QString &text, int value, const QFont &font, const QColor &color,
                             int height)
{
    auto *row = new TextRow(text, height, this);
    row->setFont(font);
    row->setTextColor(color);
    row->setProperty("value", value);
    setAccessibleRole(row, QAccessible::MenuItem);
    row->setAccessibleName(text.trimmed());
    connect(row, &TextRow::clicked, this, [this, value] {
        // Close first: whatever the choice opens should not sit under a menu.
        close();
        Q_EMIT triggered(value);
    });
    m_column->addWidget(row);
    m_entries.append(row);
    return row;
}

void PopupMenu::popup()
{
    adjustSize();
    const QSize size(std::max(kMinWidth, width()), height());
    const QRect a(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    // The room a menu may use: its screen, and all of its window where that reaches further.
    QRect screen = m_anchor->screen() ? m_anchor->screen()->availableGeometry() : QRect();
    if (QWidget *window = m_anchor->window())
        screen = screen.united(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    // Right-aligned with the anchor, below it; above it when there is no room below.
    QPoint pos(a.right() + 1 - size.width(), a.bottom() + 1);
    if (screen.isValid()) {
        if (pos.y() + size.height() > screen.bottom() + 1)
            pos.setY(a.top() - size.height());
        pos.setX(std::clamp(pos.x(), screen.left(),
                            std::max(screen.left(), screen.right() + 1 - size.width())));
        pos.setY(std::max(pos.y(), screen.top()));
    }
    setGeometry(QRect(pos, size));
    show();
    // Opened by a key, the menu puts the first entry under the keys; opened by a click, the menu
    // itself takes the focus, so no entry looks selected until the keyboard asks.
    if (keyboardInUse() && !m_entries.isEmpty())
        m_entries.first()->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

bool PopupMenu::focusNextPrevChild(bool next)
{
    // Tab and the arrows go round the entries; the menu itself is no stop.
    const auto at = m_entries.indexOf(qobject_cast<TextRow *>(focusWidget()));
    if (m_entries.isEmpty())
        return false;
    const qsizetype n = m_entries.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    m_entries.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PopupMenu::keyPressEvent(QKeyEvent *event)
{
    if (!m_entries.isEmpty() && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        (event->key() == Qt::Key_Down ? m_entries.first() : m_entries.last())
            ->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopupMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0, 0, 0, 40));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ui
