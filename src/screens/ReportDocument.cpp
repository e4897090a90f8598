#include "screens/ReportDocument.h"

#include "screens/ReportScreen.h"
#include "tools/ContentsManager.h"
#include "tools/Projects.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>

using tools::ContentsManager;
using tools::kStepCount;
using tools::steps_titles;

namespace screens {

namespace {

// The document is laid out in the screen's logical pixels (96 to the inch) with the page's own
// sizes: 22 px headings, 16 px notes, a 3 px border and 10 px of padding and of space around each
// section. Printing scales it to the device, so paper shows what the screen shows.
constexpr qreal kLayoutDpi = 96;
constexpr int kTitlePixels = 29;
// Between a project's name and what it names, as in the window's title.
constexpr QStringView kNameSeparator = u" \u2013 ";
constexpr int kDatePixels = 16;
constexpr int kHeadingPixels = ReportScreen::kHeadingPixelSize;
constexpr int kNotesPixels = ReportScreen::kNotesPixelSize;
constexpr int kFooterPixels = 12;
constexpr qreal kBorder = ReportScreen::kBorderWidth;
constexpr qreal kRadius = ReportScreen::kBorderRadius;
constexpr qreal kPadding = ReportScreen::kNotesPadding;
constexpr qreal kSectionGap = 2 * ReportScreen::kSectionMargin;
// How far a line's edge may stray over a page's edge through rounding and still count as on its
// own side of it.
constexpr qreal kEdgeTolerance = 0.5;
const QColor kDateColor(0xFF616161);

QFont fontOf(int pixels, bool bold = false)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// Line breaks as the notes box takes them: CR LF and lone CRs are one break each.
QString withLfBreaks(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

bool isEdgeSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// One line of notes as Markdown inline text. Backslash escapes for what is markup anywhere in a
// line; at its start, for what would begin a heading, a list, a quote or a rule. Spaces that
// Markdown would drop (at either edge of a line) or that HTML would fold into one (a run) go in
// as no-break spaces, which every viewer shows and keeps.
QString markdownLine(QStringView line)
{
    static const QString anywhere = QStringLiteral("\\`*_[]<>&|~");
    static const QString atStart = QStringLiteral("#+-=");
    qsizetype lead = 0;
    while (lead < line.size() && isEdgeSpace(line.at(lead)))
        ++lead;
    qsizetype end = line.size();
    while (end > lead && isEdgeSpace(line.at(end - 1)))
        --end;

    QString out;
    out.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const bool edge = i < lead || i >= end;
        if (edge || (c == u' ' && i > 0 && line.at(i - 1) == u' ')) {
            out += QChar(0x00A0);
            continue;
        }
        bool escape = anywhere.contains(c);
        if (i == lead) {
            escape = escape || atStart.contains(c);
        } else if ((c == u'.' || c == u')') && i > lead) {
            // "12." or "3)" at the start of a line would begin a numbered list.
            bool digits = true;
            for (qsizetype j = lead; j < i && digits; ++j)
                digits = line.at(j).isDigit() && line.at(j).unicode() < 128;
            escape = digits;
        }
        if (escape)
            out += u'\\';
        out += c;
    }
    return out;
}

// The notes as one Markdown paragraph: each line break a hard break (a backslash at the line's
// end). Breaks after the last line are left out: a viewer shows none there, and a paragraph
// cannot end in a hard break.
QString markdownNotes(const QString &notes)
{
    QString text = withLfBreaks(notes);
    while (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n'))
        lines.append(markdownLine(line));
    return lines.join(QStringLiteral("\\\n"));
}

} // namespace

ReportDocument::ReportDocument(const QStringList &notes, QDate date)
{
    // Metrics of the font's design, not of hinted screen pixels: the lines break the same way
    // once scaled to a printer.
    m_doc.setUseDesignMetrics(true);
    m_doc.setDocumentMargin(0);
    m_doc.setDefaultFont(fontOf(kNotesPixels));
    m_doc.setMetaInformation(QTextDocument::DocumentTitle, title());

    QTextCursor cursor(&m_doc);
    QTextCharFormat titleChars;
    titleChars.setFont(fontOf(kTitlePixels, true));
    cursor.setCharFormat(titleChars);
    cursor.insertText(title());

    QTextBlockFormat dateBlock;
    dateBlock.setBottomMargin(kSectionGap / 2);
    QTextCharFormat dateChars;
    dateChars.setFont(fontOf(kDatePixels));
    dateChars.setForeground(kDateColor);
    cursor.insertBlock(dateBlock, dateChars);
    cursor.insertText(dateText(date));

    for (int step = 1; step <= kStepCount; ++step) {
        const QColor color = QColor::fromRgba(ContentsManager::colors().at(step - 1));
        QTextBlockFormat headingBlock;
        headingBlock.setAlignment(Qt::AlignHCenter);
        headingBlock.setTopMargin(kSectionGap);
        QTextCharFormat headingChars;
        headingChars.setFont(fontOf(kHeadingPixels, true));
        headingChars.setForeground(color);
        if (step == 1) {
            cursor.insertBlock(headingBlock, headingChars);
        } else {
            // A frame is always followed by a block of its parent: that one takes the heading.
            cursor.setBlockFormat(headingBlock);
            cursor.setBlockCharFormat(headingChars);
            cursor.setCharFormat(headingChars);
        }
        m_headingPositions.append(cursor.position());
        cursor.insertText(steps_titles.at(step - 1).toString());

        QTextFrameFormat frame;
        frame.setBorder(kBorder);
        frame.setBorderBrush(color);
        frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        frame.setPadding(kPadding);
        frame.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        frame.setBottomMargin(kSectionGap);
        QTextFrame *box = cursor.insertFrame(frame);
        QTextCharFormat notesChars;
        notesChars.setFont(fontOf(kNotesPixels));
        QTextCursor inside = box->firstCursorPosition();
        inside.setBlockFormat(QTextBlockFormat());
        inside.setBlockCharFormat(notesChars);
        inside.setCharFormat(notesChars);
        // insertText() takes the text as it is: line breaks become blocks, nothing else is read.
        inside.insertText(withLfBreaks(notes.value(step - 1)));
        m_frames.append(box);
        cursor = m_doc.rootFrame()->lastCursorPosition();
    }
    // The block after the last frame holds nothing; taking no height, it never makes a page.
    QTextBlockFormat end;
    end.setLineHeight(0, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(end);
}

QTextBlock ReportDocument::heading(int step) const
{
    return m_doc.findBlock(m_headingPositions.at(step - 1));
}

QTextFrame *ReportDocument::notesFrame(int step) const
{
    return m_frames.at(step - 1);
}

int ReportDocument::paginate(QSizeF pageSize)
{
    m_doc.setPageSize(pageSize);
    QAbstractTextDocumentLayout *layout = m_doc.documentLayout();
    // A line that starts a page may start a hair above its edge, through rounding.
    auto pageOf = [&](qreal y) { return int((y + kEdgeTolerance) / pageSize.height()); };
    auto firstLineTop = [&](const QTextBlock &block) {
        // The layout runs in steps; what is asked must be laid out to the end first.
        layout->documentSize();
        // A line moved to the next page keeps its block's position and carries the move itself.
        const QTextLayout *lines = block.layout();
        const qreal shift = lines && lines->lineCount() > 0 ? lines->lineAt(0).y() : 0;
        return layout->blockBoundingRect(block).top() + shift;
    };
    // The space above a heading: the bottom margin of the frame before it (Qt applies no top
    // margin to a block that follows a frame), or for the first one its own top margin.
    auto gapAbove = [this](int step) {
        return step == 1 ? heading(step).blockFormat().topMargin()
                         : notesFrame(step - 1)->frameFormat().bottomMargin();
    };
    auto setGapAbove = [&](int step, qreal gap) {
        if (qFuzzyCompare(gapAbove(step), gap))
            return;
        if (step == 1) {
            const QTextBlock title = heading(step);
            QTextBlockFormat format = title.blockFormat();
            format.setTopMargin(gap);
            QTextCursor(title).setBlockFormat(format);
        } else {
            QTextFrame *before = notesFrame(step - 1);
            QTextFrameFormat format = before->frameFormat();
            format.setBottomMargin(gap);
            before->setFrameFormat(format);
        }
        // A new format clears the lines of blocks that the layout then skips as unchanged:
        // everything is laid out again.
        m_doc.markContentsDirty(0, m_doc.characterCount());
    };
    for (int step = 1; step <= kStepCount; ++step)
        setGapAbove(step, kSectionGap);
    // Qt's layout has no "keep with next": a heading whose notes begin on the next page is
    // moved to the top of that page by more space above it. Top to bottom, since each move
    // pushes down everything below it.
    for (int step = 1; step <= kStepCount; ++step) {
        const QTextBlock title = heading(step);
        const QTextBlock firstNotes = notesFrame(step)->begin().currentBlock();
        const qreal top = firstLineTop(title);
        const int page = pageOf(top);
        // The heading and the first line of its notes (which Qt sometimes leaves across the
        // edge when it is alone in its frame) stand whole on one page.
        const qreal notesTop = firstLineTop(firstNotes);
        const qreal notesBottom = notesTop + firstNotes.layout()->lineAt(0).height();
        if (page == pageOf(notesTop) && page == pageOf(notesBottom - 2 * kEdgeTolerance))
            continue;
        // A hair past the page's edge, so that no rounding leaves it on the page before.
        setGapAbove(step, kSectionGap + ((page + 1) * pageSize.height() - top) + kEdgeTolerance);
    }
    return m_doc.pageCount();
}

void ReportDocument::paintPage(QPainter &painter, const QRectF &visible) const
{
    // Qt's own drawing of a paginated document paints the line above its clip too, so a page
    // would carry, out of sight, the last line of the page before: in the file's text, and
    // found twice by a search. Each line is drawn on the one page it lies on instead.
    const QAbstractTextDocumentLayout *layout = m_doc.documentLayout();
    auto onPage = [&](qreal top) {
        return top + kEdgeTolerance >= visible.top() && top + kEdgeTolerance < visible.bottom();
    };
    painter.setPen(Qt::black);
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        // Lines are placed from the block's position; a line moved to the next page carries
        // the move itself.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (onPage(origin.y() + line.y()))
                line.draw(&painter, origin);
        }
    }
    // The frames as on screen: rounded, in the step colour; a frame that runs over pages is
    // closed on each, in the room the layout keeps for its border and padding there.
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QTextFrame *frame : m_frames) {
        const QTextFrameFormat format = frame->frameFormat();
        QRectF box = layout->frameBoundingRect(const_cast<QTextFrame *>(frame));
        box.adjust(0, format.topMargin(), 0, -format.bottomMargin());
        box &= visible;
        if (box.height() <= 2 * kBorder)
            continue;
        painter.setPen(QPen(format.borderBrush(), kBorder));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = kBorder / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    }
}

bool ReportDocument::paint(QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Everything below is in layout pixels; the painter takes them to the device's.
    const qreal sx = device.logicalDpiX() / kLayoutDpi;
    const qreal sy = device.logicalDpiY() / kLayoutDpi;
    painter.scale(sx, sy);
    const QFont footerFont = fontOf(kFooterPixels);
    const qreal footerHeight = 2 * QFontMetricsF(footerFont).height();
    const QSizeF page(device.width() / sx, device.height() / sy - footerHeight);
    const int pages = paginate(page);

    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device.newPage())
            return false;
        painter.save();
        const QRectF visible(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -visible.top());
        painter.setClipRect(visible);
        paintPage(painter, visible);
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, page.height(), page.width(), footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         tr("Page %1 of %2").arg(i + 1).arg(pages));
    }
    return painter.end();
}

QString ReportDocument::dateText(QDate date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString ReportDocument::plainText(const QStringList &notes, QDate date)
{
    QString out = title() + u'\n' + dateText(date) + u'\n';
    for (int step = 1; step <= kStepCount; ++step) {
        out += u'\n' + steps_titles.at(step - 1).toString() + u'\n';
        const QString text = withLfBreaks(notes.value(step - 1));
        if (!text.isEmpty())
            out += text + (text.endsWith(u'\n') ? QString() : QStringLiteral("\n"));
    }
    return out;
}

QString ReportDocument::markdown(const QStringList &notes, QDate date)
{
    QString out = QStringLiteral("# ") + markdownLine(title()) + QStringLiteral("\n\n") +
                  markdownLine(dateText(date)) + u'\n';
    for (int step = 1; step <= kStepCount; ++step) {
        out += QStringLiteral("\n## ") + steps_titles.at(step - 1).toString() + u'\n';
        const QString text = markdownNotes(notes.value(step - 1));
        if (!text.isEmpty())
            out += u'\n' + text + u'\n';
    }
    return out;
}

QString ReportDocument::fileName(QDate date, QStringView suffix)
{
    const QString project = tools::Projects::instance()->projectName();
    const QString prefix =
        project.isEmpty() ? QString() : tools::Projects::safeFileName(project) + kNameSeparator;
    return prefix + QString::fromUtf8(kTitle) + u' ' + date.toString(Qt::ISODate) + u'.' + suffix;
}

QString ReportDocument::title()
{
    const QString project = tools::Projects::instance()->projectName();
    return project.isEmpty() ? QString::fromUtf8(kTitle)
                             : project + kNameSeparator + QString::fromUtf8(kTitle);
}

QPageSize::PageSizeId ReportDocument::paperFor(const QLocale &locale)
{
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::PuertoRico:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::Philippines:
        return QPageSize::Letter;
    default:
        return QPageSize::A4;
    }
}

} // namespace screens
