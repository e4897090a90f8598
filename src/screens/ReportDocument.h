#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QPageSize>
#include <QStringList>
#include <QTextDocument>

class QLocale;
class QPagedPaintDevice;
class QPainter;
class QTextBlock;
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

    // `notes`: the six texts in step order (missing ones read as empty).
    ReportDocument(const QStringList &notes, QDate date);
    Q_DISABLE_COPY_MOVE(ReportDocument)

    QTextDocument *document() { return &m_doc; }

    // Cuts the document into pages of `pageSize` (in logical pixels, 96 to the inch) so that no
    // step's heading stands at the foot of a page while its notes begin on the next, and no
    // heading is cut by a page's edge; the page count.
    int paginate(QSizeF pageSize);
    // Paints every page on `device`, whose page layout and margins are already set, with
    // "Page n of m" below each. False when the device would not be painted on.
    bool paint(QPagedPaintDevice &device);

    QString toHtml() const { return m_doc.toHtml(); }
    // Where each step's heading and the first block of its notes are, for those that check
    // how the pages were cut.
    QTextBlock heading(int step) const;
    QTextFrame *notesFrame(int step) const;

    // The date as the header shows it, in the locale's long form.
    static QString dateText(QDate date);
    // The same report as text for a mail or a chat: the title, the date, then each step's
    // title over its notes, a blank line between steps.
    static QString plainText(const QStringList &notes, QDate date);
    // The same report as Markdown that any viewer shows as typed: every character Markdown
    // would take as formatting is escaped and every line break is kept. UTF-8 once encoded,
    // LF line ends, one newline at the end.
    static QString markdown(const QStringList &notes, QDate date);
    // "VOQ Report 2026-12-16.pdf" for `suffix` "pdf"; with a project open, its name first:
    // "Clinic intake – VOQ Report 2026-12-16.pdf".
    static QString fileName(QDate date, QStringView suffix);
    // The header's title: "VOQ Report", after the open project's name when there is one.
    static QString title();
    // The paper most used where `locale` is: Letter in North America and a few countries of
    // Latin America and Asia that follow it, A4 everywhere else.
    static QPageSize::PageSizeId paperFor(const QLocale &locale);

private:
    // Paints the part of the paginated document that `visible` shows, in its coordinates.
    void paintPage(QPainter &painter, const QRectF &visible) const;

    // Widgets.
    QTextDocument m_doc;
    // State.
    QList<int> m_headingPositions; // a position in each heading, in step order
    QList<QTextFrame *> m_frames;
};

} // namespace screens
