#include "ui/HtmlView.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

namespace ui {

HtmlView::HtmlView(QWidget *parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    document()->setDocumentMargin(0);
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

void HtmlView::setFragment(const QString &html)
{
    // Fragments put each block on a line of its own. Those line breaks (and the indentation
    // after them) only lay out the source, but the rich-text parser would keep one space of
    // them at the end of a list item; drop them before parsing.
    static const QRegularExpression sourceLayout(QStringLiteral(">\\s*\\n\\s*(<|$)"));
    QString cleaned = html;
    cleaned.replace(sourceLayout, QStringLiteral(">\\1"));
    setHtml(cleaned);
    // Loading a document resets the root frame, and with it the margins.
    applyMargins();
}

void HtmlView::applyMargins()
{
    const QMargins margins = m_margins;
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setLeftMargin(margins.left());
    format.setTopMargin(margins.top());
    format.setRightMargin(margins.right());
    format.setBottomMargin(margins.bottom());
    document()->rootFrame()->setFrameFormat(format);
}

} // namespace ui
