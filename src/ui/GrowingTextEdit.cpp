#include "ui/GrowingTextEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>

namespace ui {

namespace {
constexpr int kUnderline = 1;
constexpr int kFocusedUnderline = 2;
} // namespace

GrowingTextEdit::GrowingTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    // A transparent surface: the dialog's own background shows through.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    // Queued: the area has to take the new height first.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { QTimer::singleShot(0, this, &GrowingTextEdit::revealCursor); });
}

QString GrowingTextEdit::text() const
{
    QString out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin())
            out += u'\n';
        out += b.text();
    }
    return out;
}

void GrowingTextEdit::setText(const QString &text)
{
    setPlainText(text);
}

void GrowingTextEdit::revealCursor()
{
    if (!hasFocus())
        return;
    if (QScrollArea *area = enclosingScrollArea()) {
        const QRect cursor = cursorRect();
        const QPoint centre = viewport()->mapTo(area->widget(), cursor.center());
        area->ensureVisible(centre.x(), centre.y(), 0, cursor.height());
    }
}

int GrowingTextEdit::contentHeight() const
{
    qreal h = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        h += blockBoundingRect(b).height();
    const QMargins frame = contentsMargins();
    return qCeil(h + 2 * document()->documentMargin()) + frame.top() + frame.bottom() +
           kFocusedUnderline;
}

int GrowingTextEdit::heightForWidth(int) const
{
    return contentHeight();
}

QSize GrowingTextEdit::sizeHint() const
{
    return {200, contentHeight()};
}

QSize GrowingTextEdit::minimumSizeHint() const
{
    return {50, contentHeight()};
}

void GrowingTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would insert a line separator inside the paragraph; every Enter is one new
    // line here, so the saved text has plain line feeds only.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::wheelEvent(QWheelEvent *event)
{
    // It never scrolls itself: the wheel belongs to the area around it. Handed on explicitly,
    // since Qt only passes spontaneous wheel events up to the parents.
    if (QScrollArea *area = enclosingScrollArea()) {
        QCoreApplication::sendEvent(area->viewport(), event);
        return;
    }
    event->ignore();
}

QScrollArea *GrowingTextEdit::enclosingScrollArea() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(this))
            return area;
    }
    return nullptr;
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width re-wraps the lines, and so changes the height the text needs.
    updateGeometry();
}

void GrowingTextEdit::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (isReadOnly())
        return; // the underline only says "you can type here"
    QPainter p(viewport());
    const bool focused = hasFocus();
    const int h = focused ? kFocusedUnderline : kUnderline;
    p.fillRect(QRect(0, viewport()->height() - h, viewport()->width(), h),
               focused ? palette().color(QPalette::Highlight) : QColor(0, 0, 0, 110));
}

} // namespace ui
