#include "ui/GrowingTextEdit.h"

#include "ui/InteractionLook.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {
constexpr int kUnderline = 1;
constexpr int kFocusedUnderline = 2;
constexpr int kSparePixel = 1;
// Texts up to this many characters are measured whole at once; longer ones a slice at a time.
constexpr int kMeasuredAtOnce = 100000;
constexpr int kSliceMs = 8;
constexpr int kFirstSliceDelayMs = 50;
} // namespace

GrowingTextEdit::GrowingTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Fitting its scroll range, a plain editor lays out as many lines from the end as its
    // viewport is tall: here, every line of the text, at each resize. Centring on scroll skips
    // that count; the range is then held at nothing, as a view that grows never scrolls itself.
    setCenterOnScroll(true);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (maximum > 0 && m_maximumGrowth == QWIDGETSIZE_MAX)
            verticalScrollBar()->setRange(0, 0);
    });
    m_measuring.setSingleShot(true);
    connect(&m_measuring, &QTimer::timeout, this, &GrowingTextEdit::measureSlice);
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
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        invalidateHeight();
        updateScrolling();
        updateGeometry();
    });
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
    // Most texts hold line feeds only: they go in as they are, every paragraph with the
    // default break.
    const bool foreignBreaks = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
               c == QChar(0xFDD1);
    });
    if (!foreignBreaks) {
        setPlainText(text);
        return;
    }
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

void GrowingTextEdit::setMaximumGrowth(int height)
{
    if (height == m_maximumGrowth)
        return;
    m_maximumGrowth = height;
    // Capped, the text scrolls inside the input up to its last line and no further.
    setCenterOnScroll(height == QWIDGETSIZE_MAX);
    invalidateHeight();
    updateGeometry();
}

void GrowingTextEdit::setMinimumLines(int lines)
{
    m_minimumLines = std::max(1, lines);
    invalidateHeight();
    updateGeometry();
}

void GrowingTextEdit::setUnderlined(bool underlined)
{
    m_underlined = underlined;
    invalidateHeight();
    updateGeometry();
    viewport()->update();
}

void GrowingTextEdit::invalidateHeight()
{
    m_cachedHeight = -1;
    m_measuredBlocks = 0;
    m_measuredHeight = 0;
    m_blockTops.clear();
    m_estimatedRest = -1;
    m_measuring.stop();
}

qreal GrowingTextEdit::estimatedHeight(const QTextBlock &block) const
{
    const qreal lines =
        std::max<qreal>(1, std::ceil(block.length() * m_estimate.charWidth / m_estimate.lineWidth));
    return lines * m_estimate.lineSpacing;
}

qreal GrowingTextEdit::textHeight(qreal limit) const
{
    // Laying a block out is what costs; a text of tens of thousands of lines that scrolls inside
    // the input is laid out only where it is shown, as a plain editor does.
    if (measuresInSlices())
        return measuredSoFar();
    qreal h = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && h <= limit; b = b.next())
        h += blockBoundingRect(b).height();
    return h;
}

qreal GrowingTextEdit::measuredSoFar() const
{
    // A long text that grows in full is measured a slice per turn of the event loop, so the
    // window shows it at once and stays live; what is not measured yet counts at an estimate.
    // Blocks are measured in order, so the painted part above any line is always measured:
    // painting lays out what it shows.
    if (m_estimatedRest < 0) {
        // Read once for the whole pass, which visits every line of a long text at each resize.
        const QFontMetricsF metrics(font());
        m_estimate = {metrics.averageCharWidth(),
                      std::max<qreal>(1, viewport()->width() - 2 * document()->documentMargin()),
                      metrics.lineSpacing()};
        m_estimatedRest = 0;
        QTextBlock b = document()->findBlockByNumber(m_measuredBlocks);
        for (; b.isValid(); b = b.next())
            m_estimatedRest += estimatedHeight(b);
    }
    // What painting has laid out meanwhile costs nothing to take in.
    QTextBlock b = document()->findBlockByNumber(m_measuredBlocks);
    for (; b.isValid() && b.layout()->lineCount() > 0; b = b.next())
        takeMeasured(b);
    // The window shows the new layout first; measuring goes on after.
    if (b.isValid() && !m_measuring.isActive())
        m_measuring.start(kFirstSliceDelayMs);
    return m_measuredHeight + std::max<qreal>(0, m_estimatedRest);
}

void GrowingTextEdit::takeMeasured(const QTextBlock &block) const
{
    if (m_estimatedRest >= 0)
        m_estimatedRest -= estimatedHeight(block);
    m_blockTops.push_back(m_measuredHeight);
    m_measuredHeight += blockBoundingRect(block).height();
    ++m_measuredBlocks;
}

void GrowingTextEdit::measureSlice()
{
    QElapsedTimer slice;
    slice.start();
    QTextBlock b = document()->findBlockByNumber(m_measuredBlocks);
    for (; b.isValid() && slice.elapsed() < kSliceMs; b = b.next())
        takeMeasured(b);
    m_cachedHeight = -1;
    updateGeometry();
    if (b.isValid())
        m_measuring.start(0);
}

int GrowingTextEdit::contentHeight() const
{
    if (m_cachedHeight >= 0)
        return m_cachedHeight;
    const QMargins frame = contentsMargins() + viewportMargins() + QMargins(0, 0, 0, kSparePixel);
    // Room for the underline only where there is one: a read-only view shows none.
    const int chrome = qCeil(2 * document()->documentMargin()) + frame.top() + frame.bottom() +
                       (isReadOnly() || !m_underlined ? 0 : kFocusedUnderline);
    const qreal fewest = m_minimumLines * QFontMetricsF(font()).lineSpacing();
    const qreal limit = m_maximumGrowth == QWIDGETSIZE_MAX
                            ? std::numeric_limits<qreal>::max()
                            : static_cast<qreal>(m_maximumGrowth - chrome);
    const qreal text = std::max(textHeight(limit), fewest);
    m_cachedHeight = std::min(qCeil(text) + chrome, m_maximumGrowth);
    return m_cachedHeight;
}

void GrowingTextEdit::updateScrolling()
{
    // Only a text taller than the input's greatest height scrolls inside it.
    const bool capped = m_maximumGrowth != QWIDGETSIZE_MAX && contentHeight() >= m_maximumGrowth;
    setVerticalScrollBarPolicy(capped ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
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
    if (event->size().width() != event->oldSize().width())
        invalidateHeight();
    updateScrolling();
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

void GrowingTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        invalidateHeight();
        updateGeometry();
    }
}

bool GrowingTextEdit::measuresInSlices() const
{
    return m_maximumGrowth == QWIDGETSIZE_MAX && document()->characterCount() > kMeasuredAtOnce;
}

void GrowingTextEdit::paintLongText(QPainter &painter, const QRect &exposed)
{
    // A plain editor walks every block down to its viewport's bottom edge at each paint, and
    // this viewport is as tall as the whole text: only the blocks in the exposed part are
    // drawn here, found among the measured ones.
    const QPointF origin = contentOffset();
    while (m_measuredBlocks < document()->blockCount() &&
           origin.y() + m_measuredHeight <= exposed.bottom())
        takeMeasured(document()->findBlockByNumber(m_measuredBlocks));
    const auto first =
        std::upper_bound(m_blockTops.cbegin(), m_blockTops.cend(), exposed.top() - origin.y());
    int number = std::max(0, static_cast<int>(first - m_blockTops.cbegin()) - 1);
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    painter.setPen(context.palette.text().color());
    for (QTextBlock b = document()->findBlockByNumber(number);
         b.isValid() && number < m_measuredBlocks; b = b.next(), ++number) {
        const QPointF at(origin.x(), origin.y() + m_blockTops[static_cast<size_t>(number)]);
        if (at.y() > exposed.bottom())
            break;
        // The selection, as the plain editor draws it.
        QList<QTextLayout::FormatRange> selections;
        const int start = b.position();
        for (const QAbstractTextDocumentLayout::Selection &range : context.selections) {
            const int from = range.cursor.selectionStart() - start;
            const int to = range.cursor.selectionEnd() - start;
            if (from < b.length() && to > 0 && to > from)
                selections.append({std::max(0, from), to - std::max(0, from), range.format});
        }
        b.layout()->draw(&painter, at, selections, exposed);
    }
}

void GrowingTextEdit::paintEvent(QPaintEvent *event)
{
    if (measuresInSlices()) {
        QPainter text(viewport());
        paintLongText(text, event->rect());
    } else {
        QPlainTextEdit::paintEvent(event);
    }
    if (isReadOnly() || !m_underlined)
        return; // the underline only says "you can type here"
    const bool focused = hasFocus();
    const int h = focused ? kFocusedUnderline : kUnderline;
    QPainter p(viewport());
    p.fillRect(QRect(0, viewport()->height() - kSparePixel - h, viewport()->width(), h),
               focused ? palette().color(QPalette::Highlight) : QColor(0, 0, 0, 110));
}

} // namespace ui
