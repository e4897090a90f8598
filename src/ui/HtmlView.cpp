#include "ui/HtmlView.h"

#include "ui/InteractionLook.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

#include <algorithm>

namespace ui {

HtmlView::HtmlView(QWidget *parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Selected with the mouse only: with the keyboard, the keys scroll instead of moving a caret
    // nobody sees.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus);
    trackInteraction(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    document()->setDocumentMargin(0);
    // The ring goes around the text, in room of its own. (Not the contents margins: a frame
    // sets those itself whenever its style changes.)
    setViewportMargins(FocusRing::kRoom, FocusRing::kRoom, FocusRing::kRoom, FocusRing::kRoom);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HtmlView::setDefaultTextColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void HtmlView::setTextMargins(const QMargins &margins)
{
    m_margins = margins;
    applyMargins();
}

namespace {

// Drops every run of white space that holds a line break and lies between a tag's end and the
// next tag or the end of the text. A scan rather than a regular expression: the home page's
// text is set before the first frame, and compiling the expression cost more than the scan.
QString withoutSourceLayout(const QString &html)
{
    QString cleaned;
    cleaned.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i++];
        cleaned += c;
        if (c != u'>')
            continue;
        qsizetype end = i;
        bool lineBreak = false;
        while (end < html.size() && html[end].isSpace())
            lineBreak |= html[end++] == u'\n';
        if (lineBreak && (end == html.size() || html[end] == u'<'))
            i = end;
    }
    return cleaned;
}

} // namespace

void HtmlView::setFragment(const QString &html)
{
    // Fragments put each block on a line of its own. Those line breaks (and the indentation
    // after them) only lay out the source, but the rich-text parser would keep one space of
    // them at the end of a list item; drop them before parsing.
    setHtml(withoutSourceLayout(html));
    collapseLoneLineBreaks();
    sizeListMarkers();
    // Loading a document resets the root frame, and with it the margins.
    applyMargins();
}

void HtmlView::collapseLoneLineBreaks()
{
    // A paragraph holding nothing but a <br> means one empty line, but the rich-text parser
    // keeps the break as a line separator and lays out two lines. Removing the separator leaves
    // an empty paragraph; its line takes the size of the text it held.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() != QString(QChar::LineSeparator))
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        cursor.removeSelectedText();
        cursor.setBlockCharFormat(format);
    }
}

void HtmlView::sizeListMarkers()
{
    // A list item's bullet is drawn in its paragraph's own font (a third of a line high, its
    // middle at half the font's height, a space's width before the text), and a size set on the
    // item's text is not its paragraph's: the bullets came out small, high and close to the
    // word. The paragraph takes the size of the text it begins with.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!block.textList() || !block.begin().fragment().isValid())
            continue;
        const QTextCharFormat text = block.begin().fragment().charFormat();
        QTextCharFormat marker = block.charFormat();
        if (text.hasProperty(QTextFormat::FontPixelSize))
            marker.setProperty(QTextFormat::FontPixelSize,
                               text.property(QTextFormat::FontPixelSize));
        if (text.hasProperty(QTextFormat::FontPointSize))
            marker.setFontPointSize(text.fontPointSize());
        QTextCursor(block).setBlockCharFormat(marker);
    }
}

void HtmlView::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QTextBrowser::keyPressEvent(event);
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_Space:
        bar->triggerAction(shift ? QAbstractSlider::SliderPageStepSub
                                 : QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        QTextBrowser::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool HtmlView::event(QEvent *event)
{
    // The view's own surface, around the viewport: the text never reaches it.
    const bool handled = QTextBrowser::event(event);
    if (event->type() == QEvent::Paint && hasKeyboardFocus(this)) {
        QPainter p(this);
        FocusRing::paint(p, viewport()->geometry().marginsAdded(viewportMargins()));
    }
    return handled;
}

void HtmlView::applyMargins()
{
    constexpr int room = FocusRing::kRoom;
    const QMargins margins(
        std::max(0, m_margins.left() - room), std::max(0, m_margins.top() - room),
        std::max(0, m_margins.right() - room), std::max(0, m_margins.bottom() - room));
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setLeftMargin(margins.left());
    format.setTopMargin(margins.top());
    format.setRightMargin(margins.right());
    format.setBottomMargin(margins.bottom());
    document()->rootFrame()->setFrameFormat(format);
}

} // namespace ui
