#pragma once

#include "notes/ProjectTypes.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QStringList>
#include <QTextDocument>

class QLocale;
class QPagedPaintDevice;
class QPainter;
class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextFrame;

namespace screens {

// The report as the pages show it: a header "VOQ Report" with the date, then each step's title
// in bold in the step colour above its notes, framed in the same colour. One rich-text document
// holds it; it is printed, paginated and turned into a PDF as it is, and copied as HTML. The
// notes go in as plain text: whatever they contain is never read as markup.
class ReportDocument {
    Q_DECLARE_TR_FUNCTIONS(ReportDocument)
public:
    static constexpr auto kTitle = "VOQ Report";

    // `notes`: the six texts in step order (missing ones read as empty), with no author.
    ReportDocument(const QStringList &notes, QDate date);
    // `steps`: the six steps in step order, as DataManager::getSavedSteps() gives them. Under
    // each title, who last changed the step and when; a step in conflict shows each of its
    // versions under a label naming who saved it and when. (The steps come after the date here
    // and below, so that notes given as {} still read as six empty texts.)
    ReportDocument(QDate date, const QList<notes::StepState> &steps);
    Q_DISABLE_COPY_MOVE(ReportDocument)

    QTextDocument *document() { return &m_doc; }

    // Cuts the document into pages of `pageSize` (in logical pixels, 96 to the inch), between
    // lines: a step's heading stands on the page where its notes begin, with at least three of
    // their lines; a box that runs over to the next page leaves at least three there; and a
    // section that fits on a page begins on the next one rather than being cut. The page count.
    int paginate(QSizeF pageSize);
    // Paints every page on `device`, whose page layout and margins are already set, with
    // "Page n of m" below each, and above a page where a step's notes run on from the one before,
    // its heading again, "Define (continued)". False when the device would not be painted on.
    bool paint(QPagedPaintDevice &device);

    QString toHtml() const { return m_doc.toHtml(); }
    // Where each step's heading and the first block of its notes are, for those that check
    // how the pages were cut.
    QTextBlock heading(int step) const;
    QTextFrame *notesFrame(int step) const;
    // The page (from 0) that line `line` of `block` is printed on, once paginated; -1 if none.
    int pageOf(const QTextBlock &block, int line = 0) const;
    // How tall the content of `page` stands, with the border and padding that close a box cut
    // by its edge.
    qreal contentHeight(int page) const;

    // The date as the header shows it, in the locale's long form.
    static QString dateText(QDate date);
    // The same report as text for a mail or a chat: the title, the date, then each step's
    // title over its notes, a blank line between steps.
    static QString plainText(const QStringList &notes, QDate date);
    static QString plainText(QDate date, const QList<notes::StepState> &steps);
    // The same report as Markdown that any viewer shows as typed: lines that begin as items of a
    // list in plain text ("- ", "* ", "+ ", "1. ", "1) ") are a list, nested by their
    // indentation; everything else Markdown would take as formatting is escaped, and every line
    // break is kept. UTF-8 once encoded, LF line ends, one newline at the end.
    // Who last changed a step stands in italics under its title, and each version of a step in
    // conflict under its label in bold.
    static QString markdown(const QStringList &notes, QDate date);
    static QString markdown(QDate date, const QList<notes::StepState> &steps);
    // "Last changed by ann, 17 Dec 2026, 09:30", for a step whose author or time is known and
    // that is not in conflict; the empty text otherwise (My notes, a step never written).
    static QString byline(const notes::StepState &step);
    // The versions of a step in conflict, the current one first; none when it is not in one.
    static QList<notes::StepRevision> versionsOf(const notes::StepState &step);
    // "Version by ann, 17 Dec 2026, 09:30": the label over one version of a step in conflict.
    static QString versionLabel(const notes::StepRevision &version);
    // Writes the notes of `step` at `cursor` as a box of notes shows them, in `notesChars`: its
    // text; for a step in conflict each version under its label, a blank line between two. The
    // texts go in as plain text.
    static void insertNotes(QTextCursor &cursor, const notes::StepState &step,
                            const QTextCharFormat &notesChars);
    // What every form of the report says for a step without notes: "No notes yet.".
    static QString noNotes();
    // Whether `notes` hold nothing to show: empty, or only spaces and line breaks.
    static bool hasNoNotes(QStringView notes);
    // What a file or a print job of the report is called: "VOQ Report 2026-12-16", with a
    // project open its name first: "Clinic intake – VOQ Report 2026-12-16". The one place that
    // name is made.
    static QString baseName(QDate date);
    // "VOQ Report 2026-12-16.pdf" for `suffix` "pdf".
    static QString fileName(QDate date, QStringView suffix);
    // The header's title: "VOQ Report", after the open project's name when there is one.
    static QString title();
    // The paper most used where `locale` is: Letter in North America and a few countries of
    // Latin America and Asia that follow it, A4 everywhere else.
    static QPageSize::PageSizeId paperFor(const QLocale &locale);

private:
    // One line of the document as printed: where it is in the document laid out as one long
    // page, and what it belongs to.
    struct PrintedLine {
        int block;      // the block's number
        int line;       // the line's index in its block
        QPointF origin; // of its block
        qreal top;
        qreal bottom;
        int step;   // the section, 0 for the header
        bool notes; // inside the step's box, not its heading

        // Where a page that begins or ends with this line starts and stops: around a line of
        // notes, the padding and the border of its box.
        qreal pageTop() const;
        qreal pageBottom() const;
    };
    // The lines a page holds, as indices into m_lines.
    struct Page {
        int first;
        int last;
    };

    void collectLines();
    // Paints page `page` of the paginated document, its top at the painter's origin.
    void paintPage(QPainter &painter, int page) const;
    // The step whose notes run on to `page` from an earlier one; 0 if none.
    int continuedOn(int page) const;

    // Widgets.
    QTextDocument m_doc;
    // State.
    QList<int> m_headingPositions; // a position in each heading, in step order
    QList<int> m_bylinePositions;  // in the line under each heading; -1 where there is none
    QList<QTextFrame *> m_frames;
    QList<PrintedLine> m_lines;
    QList<Page> m_pages;
};

} // namespace screens
