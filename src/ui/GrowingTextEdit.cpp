#include "ui/GrowingTextEdit.h"

#include "ui/InteractionLook.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>

namespace ui {

namespace {
constexpr int kUnderline = 1;
constexpr int kFocusedUnderline = 2;
constexpr int kSparePixel = 1;
} // namespace

GrowingTextEdit::GrowingTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    trackInteraction(this);
    // The focus ring goes around the text, in room of its own. QPlainTextEdit counts its last
    // line as shown only with a pixel to spare below it, and would scroll text that fits exactly
    // by one line: the viewport reaches that pixel into the ring's room, where nothing is drawn.
    setViewportMargins(FocusRing::kRoom, FocusRing::kRoom, FocusRing::kRoom,
                       FocusRing::kRoom - kSparePixel);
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

// The document keeps one paragraph per line and forgets which break ended each. Every paragraph
// remembers its break in its user state, so a text that came with CR LF, a lone CR or a
// paragraph separator is handed back with them. Joining two paragraphs keeps the second one's
// state, which is right; splitting one keeps its state on the first half, so insertLines()
// moves it to the last.
namespace {

enum LineBreak : int {
    LineFeed = 0, // also every paragraph the user makes (user state -1)
    CarriageReturn = 1,
    CarriageReturnLineFeed = 2,
    ParagraphSeparator = 3,
    // Qt's frame markers also end a paragraph when they come in as text.
    BeginningOfFrame = 4,
    EndOfFrame = 5,
};

QStringView breakText(int state)
{
    switch (state) {
    case CarriageReturn:
        return u"\r";
    case CarriageReturnLineFeed:
        return u"\r\n";
    case ParagraphSeparator:
        return u"\u2029";
    case BeginningOfFrame:
        return u"\uFDD0";
    case EndOfFrame:
        return u"\uFDD1";
    default:
        return u"\n";
    }
}

} // namespace

QString GrowingTextEdit::text() const
{
    QString out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        out += b.text();
        if (b.next().isValid())
            out += breakText(b.userState());
    }
    return out;
}

void GrowingTextEdit::setText(const QString &text)
{
    QString lines;
    QList<int> breaks;
    lines.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            const bool pair = i + 1 < text.size() && text.at(i + 1) == u'\n';
            breaks.append(pair ? CarriageReturnLineFeed : CarriageReturn);
            i += pair ? 1 : 0;
        } else if (c == u'\n') {
            breaks.append(LineFeed);
        } else if (c == QChar::ParagraphSeparator) {
            breaks.append(ParagraphSeparator);
        } else if (c == QChar(0xFDD0)) {
            breaks.append(BeginningOfFrame);
        } else if (c == QChar(0xFDD1)) {
            breaks.append(EndOfFrame);
        } else {
            lines.append(c);
            continue;
        }
        lines.append(u'\n');
    }
    setPlainText(lines);
    QTextBlock b = document()->begin();
    for (int kind : std::as_const(breaks)) {
        b.setUserState(kind);
        b = b.next();
    }
}

void GrowingTextEdit::insertLines(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int first = cursor.blockNumber();
    const int split = cursor.block().userState();
    cursor.insertText(text);
    if (cursor.blockNumber() != first) {
        for (QTextBlock b = document()->findBlockByNumber(first); b != cursor.block(); b = b.next())
            b.setUserState(LineFeed);
        cursor.block().setUserState(split);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void GrowingTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText() && !isReadOnly())
        insertLines(source->text());
    else
        QPlainTextEdit::insertFromMimeData(source);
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
    const QMargins frame = contentsMargins() + viewportMargins() + QMargins(0, 0, 0, kSparePixel);
    // Room for the underline only where there is one: a read-only view shows none.
    return qCeil(h + 2 * document()->documentMargin()) + frame.top() + frame.bottom() +
           (isReadOnly() ? 0 : kFocusedUnderline);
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
        insertLines(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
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

bool GrowingTextEdit::event(QEvent *event)
{
    // The input's own surface, around the viewport: the text never reaches it.
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint && hasKeyboardFocus(this)) {
        QPainter p(this);
        FocusRing::paint(p, contentsRect());
    }
    return handled;
}

void GrowingTextEdit::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (isReadOnly())
        return; // the underline only says "you can type here"
    const bool focused = hasFocus();
    const int h = focused ? kFocusedUnderline : kUnderline;
    QPainter p(viewport());
    p.fillRect(QRect(0, viewport()->height() - kSparePixel - h, viewport()->width(), h),
               focused ? palette().color(QPalette::Highlight) : QColor(0, 0, 0, 110));
}

} // namespace ui
