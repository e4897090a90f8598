#include "screens/ReportDocument.h"

#include "content/ContentsManager.h"
#include "notes/Projects.h"
#include "screens/ReportStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>

using content::ContentsManager;
using content::kStepCount;
using content::steps_titles;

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
constexpr int kHeadingPixels = ReportStyle::kHeadingPixelSize;
constexpr int kNotesPixels = ReportStyle::kNotesPixelSize;
constexpr int kFooterPixels = 12;
constexpr qreal kBorder = ReportStyle::kBorderWidth;
constexpr qreal kRadius = ReportStyle::kBorderRadius;
constexpr qreal kPadding = ReportStyle::kNotesPadding;
constexpr qreal kSectionGap = 2 * ReportStyle::kSectionMargin;
// From a box's outer edge to its text.
constexpr qreal kBoxInset = kBorder + kPadding;
// How far a line's edge may stray over a page's edge through rounding and still count as on its
// own side of it.
constexpr qreal kEdgeTolerance = 0.5;
// Where a box of notes runs over to the next page, at least this many of its lines stand on
// either side of the cut.
constexpr int kMinLinesAtCut = 3;
const QColor kDateColor(0xFF616161);

QFont fontOf(int pixels, bool bold = false)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // A PDF's text is read back glyph by glyph: a ligature drawn for "fi" reads as the one
    // character U+FB01, and a search for "field" in the file misses it. Letters are drawn one by
    // one wherever the script does not need shaping (scripts that do are shaped all the same).
    f.setStyleStrategy(QFont::PreferNoShaping);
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

bool isBlank(QStringView line)
{
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isSpace(); });
}

// How far a line is indented, in columns: a tab reaches the next multiple of four, as in
// Markdown. `textStart`, when given, gets where the text after the indentation begins.
int indentOf(QStringView line, qsizetype *textStart = nullptr)
{
    int columns = 0;
    qsizetype i = 0;
    for (; i < line.size() && isEdgeSpace(line.at(i)); ++i)
        columns = line.at(i) == u'\t' ? (columns / 4 + 1) * 4 : columns + 1;
    if (textStart)
        *textStart = i;
    return columns;
}

// A line that a reader of plain text takes for an item of a list: after its indentation a
// bullet (-, * or +) or a number (up to nine digits, Markdown's limit) with . or ), then a space
// and some text.
struct ListItem {
    int indent = -1; // -1: the line is no item
    QStringView marker;
    QStringView text;
};

ListItem listItem(QStringView line)
{
    qsizetype at = 0;
    const int indent = indentOf(line, &at);
    qsizetype markerEnd = at;
    if (at < line.size() && QStringView(u"-*+").contains(line.at(at))) {
        markerEnd = at + 1;
    } else {
        while (markerEnd < line.size() && markerEnd - at < 9 && line.at(markerEnd).isDigit() &&
               line.at(markerEnd).unicode() < 128)
            ++markerEnd;
        if (markerEnd == at || markerEnd == line.size() ||
            (line.at(markerEnd) != u'.' && line.at(markerEnd) != u')'))
            return {};
        ++markerEnd;
    }
    if (markerEnd == line.size() || !isEdgeSpace(line.at(markerEnd)))
        return {};
    qsizetype textStart = markerEnd;
    while (textStart < line.size() && isEdgeSpace(line.at(textStart)))
        ++textStart;
    const QStringView text = line.sliced(textStart);
    if (isBlank(text))
        return {};
    return {indent, line.sliced(at, markerEnd - at), text};
}

// One Markdown paragraph of notes, or one item of a list: its lines escaped, joined by hard
// breaks (a backslash at a line's end), each line after the first indented to `indent`.
struct MarkdownChunk {
    QString prefix; // before the first line: an item's indentation and marker
    int indent = 0;
    QStringList lines;
    bool blankBefore = false; // a blank line parts it from the chunk before
    bool isText = false;      // plain notes, outside any list
};

// The notes as Markdown that shows them as typed. Plain lines make one paragraph, each line
// break a hard break. Lines that begin like items of a list (Markdown's own bullets and
// numbers) become one, nested as they are indented; an indented line under an item goes on
// with its text. The text of every line is escaped. Breaks after the last line are left out: a
// viewer shows none there, and a paragraph cannot end in a hard break.
QString markdownNotes(const QString &notes)
{
    QString text = withLfBreaks(notes);
    while (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return {};

    // The items the line being read may belong to, outermost first: how the notes indent each
    // and the column its text starts at in the Markdown.
    struct OpenItem {
        int indent;
        int column;
    };
    QList<OpenItem> open;
    QList<MarkdownChunk> chunks;
    bool blankSince = false; // blank lines since the last line of the list
    // A paragraph that runs on into a list would end in a hard break, which Markdown shows as a
    // backslash; the blank lines before the list part them instead.
    auto endText = [&] {
        if (chunks.isEmpty() || !chunks.last().isText)
            return;
        QStringList &lines = chunks.last().lines;
        while (!lines.isEmpty() && isBlank(lines.last()))
            lines.removeLast();
        if (lines.isEmpty())
            chunks.removeLast();
    };
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (const ListItem item = listItem(line); item.indent >= 0) {
            endText();
            while (!open.isEmpty() && open.last().indent > item.indent)
                open.removeLast();
            if (!open.isEmpty() && open.last().indent == item.indent)
                open.removeLast(); // a sibling
            // A nested item stands where the text of the one it belongs to starts.
            const int parentColumn = open.isEmpty() ? 0 : open.last().column;
            const int column = parentColumn + int(item.marker.size()) + 1;
            open.append({item.indent, column});
            chunks.append({QString(parentColumn, u' ') + item.marker + u' ',
                           column,
                           {markdownLine(item.text)},
                           !chunks.isEmpty() && (blankSince || chunks.last().isText),
                           false});
            blankSince = false;
            continue;
        }
        if (!open.isEmpty()) {
            if (isBlank(line)) {
                blankSince = true;
                continue;
            }
            qsizetype textStart = 0;
            const int indent = indentOf(line, &textStart);
            if (indent > open.first().indent) {
                // More of the text of the innermost item indented less.
                bool closed = false;
                while (open.last().indent >= indent) {
                    open.removeLast();
                    closed = true;
                }
                const QString escaped = markdownLine(line.sliced(textStart));
                if (blankSince || closed) {
                    // A paragraph of its own: run on, it would join the nested item's text.
                    const int column = open.last().column;
                    chunks.append({QString(column, u' '), column, {escaped}, true, false});
                } else {
                    chunks.last().lines.append(escaped);
                }
                blankSince = false;
                continue;
            }
            open.clear();
            blankSince = false;
            chunks.append({{}, 0, {}, true, true});
        } else if (chunks.isEmpty() || !chunks.last().isText) {
            chunks.append({{}, 0, {}, !chunks.isEmpty(), true});
        }
        chunks.last().lines.append(markdownLine(line));
    }
    endText();

    QString out;
    for (const MarkdownChunk &chunk : chunks) {
        if (!out.isEmpty())
            out += chunk.blankBefore ? QStringLiteral("\n\n") : QStringLiteral("\n");
        out += chunk.prefix + chunk.lines.first();
        const QString indent(chunk.indent, u' ');
        for (qsizetype i = 1; i < chunk.lines.size(); ++i)
            out += QStringLiteral("\\\n") + indent + chunk.lines.at(i);
    }
    return out;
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
        const QString text = notes.value(step - 1);
        if (hasNoNotes(text)) {
            // Said in the date's grey and in italics, apart from anything a user typed.
            QTextCharFormat placeholder = notesChars;
            placeholder.setFontItalic(true);
            placeholder.setForeground(kDateColor);
            inside.setCharFormat(placeholder);
            inside.insertText(noNotes());
        } else {
            // insertText() takes the text as it is: line breaks become blocks, nothing else is
            // read.
            inside.insertText(withLfBreaks(text));
        }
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

void ReportDocument::collectLines()
{
    m_lines.clear();
    const QAbstractTextDocumentLayout *layout = m_doc.documentLayout();
    auto add = [&](const QTextBlock &block, int step, bool notes) {
        const QTextLayout *lines = block.layout();
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = origin.y() + line.y();
            m_lines.append({block.blockNumber(), i, origin, top, top + line.height(), step, notes});
        }
    };
    for (QTextBlock block = m_doc.begin(); block.isValid() && block != heading(1);
         block = block.next())
        add(block, 0, false);
    for (int step = 1; step <= kStepCount; ++step) {
        add(heading(step), step, false);
        for (QTextFrame::iterator it = notesFrame(step)->begin(); !it.atEnd(); ++it) {
            if (it.currentBlock().isValid())
                add(it.currentBlock(), step, true);
        }
    }
}

int ReportDocument::paginate(QSizeF pageSize)
{
    // The document is laid out as one long page, and cut here between its lines: Qt's own
    // pagination moves a line that crosses a page's edge and no more, so it leaves a heading or
    // a line or two of notes alone on a page.
    m_doc.setTextWidth(pageSize.width());
    // The layout runs in steps; what is asked must be laid out to the end first.
    m_doc.documentLayout()->documentSize();
    collectLines();
    m_pages.clear();
    const auto count = int(m_lines.size());
    auto startAt = [&](int i) { return m_lines.at(i).pageTop(); };
    auto endAt = [&](int i) { return m_lines.at(i).pageBottom(); };
    auto fits = [&](int first, int last) {
        return endAt(last) - startAt(first) <= pageSize.height() + kEdgeTolerance;
    };
    // The lines of each section: its heading, then its notes up to `lastNotes`.
    QList<int> headingLine(kStepCount + 1, -1);
    QList<int> lastNotes(kStepCount + 1, -1);
    for (int i = 0; i < count; ++i) {
        const PrintedLine &line = m_lines.at(i);
        if (line.notes)
            lastNotes[line.step] = i;
        else if (line.step > 0)
            headingLine[line.step] = i;
    }
    // Moves the cut after line `last` of a page that begins at `first` up to where no heading
    // stands alone at its foot and no box keeps fewer than three of its lines on either side.
    auto cutAfter = [&](int first, int last) {
        const PrintedLine &next = m_lines.at(last + 1);
        if (!next.notes)
            return last; // between sections
        const int step = next.step;
        const int heading = headingLine.at(step);
        const int end = lastNotes.at(step);
        // A section that fits on a page is not cut when it can begin on the next one.
        if (heading > first && endAt(end) - startAt(heading) <= pageSize.height())
            return heading - 1;
        const int cut = std::min(last, end - kMinLinesAtCut);
        const int notesBefore = cut - std::max(first, heading + 1) + 1;
        if (notesBefore >= kMinLinesAtCut)
            return cut;
        if (heading > first)
            return heading - 1;
        // A page too short for even that: cut where it fills.
        return last;
    };
    for (int first = 0; first < count;) {
        int last = first;
        while (last + 1 < count && fits(first, last + 1))
            ++last;
        if (last + 1 < count)
            last = cutAfter(first, last);
        m_pages.append({first, last});
        first = last + 1;
    }
    return int(m_pages.size());
}

int ReportDocument::pageOf(const QTextBlock &block, int line) const
{
    for (int page = 0; page < m_pages.size(); ++page) {
        for (int i = m_pages.at(page).first; i <= m_pages.at(page).last; ++i) {
            if (m_lines.at(i).block == block.blockNumber() && m_lines.at(i).line == line)
                return page;
        }
    }
    return -1;
}

qreal ReportDocument::contentHeight(int page) const
{
    return m_lines.at(m_pages.at(page).last).pageBottom() -
           m_lines.at(m_pages.at(page).first).pageTop();
}

qreal ReportDocument::PrintedLine::pageTop() const
{
    return top - (notes ? kBoxInset : 0);
}

qreal ReportDocument::PrintedLine::pageBottom() const
{
    return bottom + (notes ? kBoxInset : 0);
}

void ReportDocument::paintPage(QPainter &painter, int page) const
{
    const Page &cut = m_pages.at(page);
    painter.save();
    painter.translate(0, -m_lines.at(cut.first).pageTop());
    painter.setPen(Qt::black);
    for (int i = cut.first; i <= cut.last; ++i) {
        const PrintedLine &at = m_lines.at(i);
        m_doc.findBlockByNumber(at.block).layout()->lineAt(at.line).draw(&painter, at.origin);
    }
    // The boxes as on screen: rounded, in the step colour; a box cut by a page's edge is closed
    // on each page, around the lines it holds there.
    painter.setRenderHint(QPainter::Antialiasing);
    const QAbstractTextDocumentLayout *layout = m_doc.documentLayout();
    for (int step = 1; step <= kStepCount; ++step) {
        qreal boxTop = 0;
        qreal boxBottom = -1;
        for (int i = cut.first; i <= cut.last; ++i) {
            const PrintedLine &at = m_lines.at(i);
            if (!at.notes || at.step != step)
                continue;
            if (boxBottom < boxTop)
                boxTop = at.pageTop();
            boxBottom = at.pageBottom();
        }
        if (boxBottom < boxTop)
            continue;
        QTextFrame *frame = m_frames.at(step - 1);
        const QRectF across = layout->frameBoundingRect(frame);
        painter.setPen(QPen(frame->frameFormat().borderBrush(), kBorder));
        painter.setBrush(Qt::NoBrush);
        const qreal half = kBorder / 2;
        painter.drawRoundedRect(QRectF(across.left(), boxTop, across.width(), boxBottom - boxTop)
                                    .adjusted(half, half, -half, -half),
                                kRadius, kRadius);
    }
    painter.restore();
}

int ReportDocument::continuedOn(int page) const
{
    const PrintedLine &top = m_lines.at(m_pages.at(page).first);
    return top.notes ? top.step : 0;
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
    // A band above each page after the first, where a section that runs on from the page before
    // repeats its heading. The first page keeps the same room below its text instead.
    const QFont headingFont = fontOf(kHeadingPixels, true);
    const qreal headerHeight = QFontMetricsF(headingFont).height() + kSectionGap / 2;
    const QSizeF page(device.width() / sx, device.height() / sy - headerHeight - footerHeight);
    const int pages = paginate(page);

    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device.newPage())
            return false;
        painter.save();
        painter.translate(0, i == 0 ? 0 : headerHeight);
        paintPage(painter, i);
        painter.restore();
        if (const int step = i > 0 ? continuedOn(i) : 0) {
            painter.setFont(headingFont);
            painter.setPen(QColor::fromRgba(ContentsManager::colors().at(step - 1)));
            painter.drawText(QRectF(0, 0, page.width(), headerHeight),
                             Qt::AlignHCenter | Qt::AlignTop,
                             tr("%1 (continued)").arg(steps_titles.at(step - 1).toString()));
        }
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, headerHeight + page.height(), page.width(), footerHeight),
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
        if (hasNoNotes(text))
            out += noNotes() + u'\n';
        else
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
        const QString text = notes.value(step - 1);
        // In italics, apart from anything a user typed.
        out += u'\n' + (hasNoNotes(text) ? u'*' + noNotes() + u'*' : markdownNotes(text)) + u'\n';
    }
    return out;
}

QString ReportDocument::noNotes()
{
    return tr("No notes yet.");
}

bool ReportDocument::hasNoNotes(QStringView notes)
{
    return isBlank(notes);
}

QString ReportDocument::baseName(QDate date)
{
    const QString project = notes::Projects::instance()->projectName();
    const QString prefix =
        project.isEmpty() ? QString() : notes::Projects::safeFileName(project) + kNameSeparator;
    return prefix + QString::fromUtf8(kTitle) + u' ' + date.toString(Qt::ISODate);
}

QString ReportDocument::fileName(QDate date, QStringView suffix)
{
    return baseName(date) + u'.' + suffix;
}

QString ReportDocument::title()
{
    const QString project = notes::Projects::instance()->projectName();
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
