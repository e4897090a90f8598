// The report as a document and as text, apart from any window: the Markdown it becomes, exactly
// and as a Markdown reader gives it back; the text for the clipboard; how the document is cut
// into pages; the paper and the file names.
#include "support/AppFixture.h"

#include "screens/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>

using screens::ReportDocument;

namespace {

const QDate kDate(2026, 3, 5);
const QString kHeader = QStringLiteral("# VOQ Report\n\nThursday, March 5, 2026\n");
const QStringList kTitles{QStringLiteral("Discover"),  QStringLiteral("Define"),
                          QStringLiteral("Frame"),     QStringLiteral("Ideate"),
                          QStringLiteral("Translate"), QStringLiteral("Implement")};

// The Markdown of six sections whose bodies are `bodies` (already Markdown).
QString expectedMarkdown(const QStringList &bodies)
{
    QString out = kHeader;
    for (int i = 0; i < 6; ++i) {
        out += QStringLiteral("\n## ") + kTitles.at(i) + u'\n';
        if (!bodies.value(i).isEmpty())
            out += u'\n' + bodies.value(i) + u'\n';
    }
    return out;
}

// What a reader of Markdown makes of it: each second-level heading with the text under it, as
// QTextDocument::toPlainText() would give it (line breaks as LF, no-break spaces as spaces).
QList<std::pair<QString, QString>> readBack(const QString &markdown, QString *title, QString *date)
{
    QTextDocument doc;
    doc.setMarkdown(markdown);
    QList<std::pair<QString, QString>> sections;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        text.replace(QChar::LineSeparator, u'\n').replace(QChar::Nbsp, u' ');
        const int level = block.blockFormat().headingLevel();
        if (level == 1) {
            *title = text;
        } else if (level == 2) {
            sections.append({text, QString()});
        } else if (sections.isEmpty()) {
            *date = text;
        } else {
            QString &body = sections.last().second;
            body += (body.isEmpty() ? QString() : QStringLiteral("\n")) + text;
        }
    }
    return sections;
}

// The top of a block's first line in document coordinates, wherever pagination moved it.
qreal firstLineTop(QTextDocument *doc, const QTextBlock &block)
{
    return doc->documentLayout()->blockBoundingRect(block).top() + block.layout()->lineAt(0).y();
}

// The page a point lies on, a line that starts a page a hair (half a pixel) above its edge
// counted on it.
int pageOf(qreal y, QSizeF page)
{
    return int((y + 0.5) / page.height());
}

} // namespace

class TestReportDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markdown_isExact_data();
    void markdown_isExact();
    void markdown_readsBackAsTyped_data();
    void markdown_readsBackAsTyped();
    void plainText_titlesOverNotes();
    void html_keepsNotesAsText();
    void paginate_keepsHeadingsWithTheirNotes_data();
    void paginate_keepsHeadingsWithTheirNotes();
    void paper_followsTheLocale_data();
    void paper_followsTheLocale();
    void fileName_carriesTheDate();
};

void TestReportDocument::markdown_isExact_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("bodies");
    const QString nb(QChar::Nbsp);
    QTest::newRow("none") << QStringList(6) << QStringList(6);
    QTest::newRow("steps 2 and 5 only")
        << QStringList{{}, QStringLiteral("Who is affected"), {}, {}, QStringLiteral("Pilot"), {}}
        << QStringList{{}, QStringLiteral("Who is affected"), {}, {}, QStringLiteral("Pilot"), {}};
    QTest::newRow("lines, an empty one among them")
        << QStringList{QStringLiteral("one\ntwo\n\nfour")}
        << QStringList{QStringLiteral("one\\\ntwo\\\n\\\nfour")};
    QTest::newRow("empty lines first; breaks at the end dropped, CR LF as LF")
        << QStringList{QStringLiteral("\nfirst\r\nsecond\rthird\n\n")}
        << QStringList{QStringLiteral("\\\nfirst\\\nsecond\\\nthird")};
    QTest::newRow("inline markup")
        << QStringList{QStringLiteral("<b>x</b> & *y* _z_ `c` [l](u) a|b ~s~ \\ ok!")}
        << QStringList{QStringLiteral(
               "\\<b\\>x\\</b\\> \\& \\*y\\* \\_z\\_ \\`c\\` \\[l\\](u) a\\|b \\~s\\~ \\\\ ok!")};
    QTest::newRow("what a line may start")
        << QStringList{QStringLiteral("# h\n- l\n+ p\n12. n\n2) m\n===\n> q\n1.5 kg\nx-y = z")}
        << QStringList{QStringLiteral("\\# h\\\n\\- l\\\n\\+ p\\\n12\\. n\\\n2\\) m\\\n\\===\\\n"
                                      "\\> q\\\n1\\.5 kg\\\nx-y = z")};
    QTest::newRow("spaces Markdown or HTML would drop")
        << QStringList{QStringLiteral("    code?\n  lead\nend  \na  b\n\tt")}
        << QStringList{nb + nb + nb + nb + QStringLiteral("code?\\\n") + nb + nb +
                       QStringLiteral("lead\\\nend") + nb + nb + QStringLiteral("\\\na ") + nb +
                       QStringLiteral("b\\\n") + nb + u't'};
    QTest::newRow("letters beyond ASCII, last step")
        << QStringList{{}, {}, {}, {}, {}, QStringLiteral("Zoë – café, Łódź, Ωμέγα")}
        << QStringList{{}, {}, {}, {}, {}, QStringLiteral("Zoë – café, Łódź, Ωμέγα")};
}

void TestReportDocument::markdown_isExact()
{
    QFETCH(QStringList, notes);
    QFETCH(QStringList, bodies);
    const QString markdown = ReportDocument::markdown(notes, kDate);
    QCOMPARE(markdown, expectedMarkdown(bodies));
    QVERIFY(!markdown.contains(u'\r'));
    QVERIFY(markdown.endsWith(u'\n') && !markdown.endsWith(QStringLiteral("\n\n")));
}

void TestReportDocument::markdown_readsBackAsTyped_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("none") << QStringList(6);
    QTest::newRow("steps 2 and 5 only")
        << QStringList{{}, QStringLiteral("Who is affected"), {}, {}, QStringLiteral("Pilot"), {}};
    QStringList lines;
    for (int step = 1; step <= 6; ++step)
        lines.append(QStringLiteral("first of %1\nsecond\n\nafter an empty line").arg(step));
    QTest::newRow("every step, several lines") << lines;
    QTest::newRow("markup of every kind") << QStringList{
        QStringLiteral("<b>x</b> &amp; &lt; *y* __z__ `c` [l](u) ![i](p) a|b ~~s~~ \\n"),
        QStringLiteral("# h\n## h2\n- l\n* s\n+ p\n12. n\n2) m"),
        QStringLiteral("title\n===\nother\n---\n***\n> quote\n```\nfence\n~~~"),
        QStringLiteral("<div>block</div>\n<!-- comment -->\n<http://example.org>"),
        QStringLiteral("[ref]: http://example.org\n| a | b |\n|---|---|"),
        QStringLiteral("    four spaces\n\ttab\n  two\nend  ")};
    QTest::newRow("letters beyond ASCII")
        << QStringList{QStringLiteral("Zoë – café"), QStringLiteral("Łódź, Ωμέγα, Привет")};
}

void TestReportDocument::markdown_readsBackAsTyped()
{
    QFETCH(QStringList, notes);
    QString title;
    QString date;
    const auto sections = readBack(ReportDocument::markdown(notes, kDate), &title, &date);
    QCOMPARE(title, QStringLiteral("VOQ Report"));
    QCOMPARE(date, QStringLiteral("Thursday, March 5, 2026"));
    QCOMPARE(sections.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(sections.at(i).first, kTitles.at(i));
        // A tab at the edge of a line is kept as a space.
        QString typed = notes.value(i);
        typed.replace(u'\t', u' ');
        QCOMPARE(sections.at(i).second, typed);
    }
}

void TestReportDocument::plainText_titlesOverNotes()
{
    const QStringList notes{QStringLiteral("a\nb"), {}, {}, {}, QStringLiteral("<i>e</i>\n"), {}};
    QCOMPARE(ReportDocument::plainText(notes, kDate),
             QStringLiteral("VOQ Report\nThursday, March 5, 2026\n\nDiscover\na\nb\n\nDefine\n\n"
                            "Frame\n\nIdeate\n\nTranslate\n<i>e</i>\n\nImplement\n"));
}

void TestReportDocument::html_keepsNotesAsText()
{
    const QStringList notes{QStringLiteral("<b>bold?</b> & <img src=x>"), {}, {}, {}, {}, {}};
    ReportDocument report(notes, kDate);
    // The document holds the characters as typed, in one block of plain notes.
    QTextFrame *box = report.notesFrame(1);
    QCOMPARE(box->begin().currentBlock().text(), notes.first());
    const QString html = report.toHtml();
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;bold?&lt;/b&gt; &amp; &lt;img src=x&gt;")));
    QVERIFY(!html.contains(QStringLiteral("<b>bold?")));
    QVERIFY(!html.contains(QStringLiteral("<img")));
    // Read back as HTML, it is still those characters, under the six headings.
    QTextDocument pasted;
    pasted.setHtml(html);
    const QString text = pasted.toPlainText();
    QVERIFY(text.contains(notes.first()));
    qsizetype at = text.indexOf(QStringLiteral("VOQ Report"));
    QVERIFY(at >= 0);
    for (const QString &title : kTitles) {
        const qsizetype next = text.indexOf(title, at);
        QVERIFY2(next > at, qPrintable(title));
        at = next;
    }
}

void TestReportDocument::paginate_keepsHeadingsWithTheirNotes_data()
{
    // Page bodies in layout pixels: a small one, and A4 and Letter inside 20 mm margins.
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<int>("grownStep");
    QTest::addColumn<int>("firstLines"); // the grown step's lines before it grows
    const QSizeF a4(642.5, 944.9);
    QTest::newRow("small") << QSizeF(500, 400) << 1 << 0;
    QTest::newRow("A4") << a4 << 1 << 0;
    QTest::newRow("Letter") << QSizeF(665.2, 884.9) << 1 << 0;
    QTest::newRow("A4, a long third step") << a4 << 3 << 250;
}

void TestReportDocument::paginate_keepsHeadingsWithTheirNotes()
{
    QFETCH(QSizeF, page);
    QFETCH(int, grownStep);
    QFETCH(int, firstLines);
    // One step grows a line at a time, so that each later heading comes to the foot of a page
    // at some length; wherever it does, it must go over with its notes' first line.
    int moved = 0;
    for (int n = 1; n <= 80; ++n) {
        QStringList lines;
        for (int i = 1; i <= firstLines + n; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        QStringList notes{QStringLiteral("one"), QStringLiteral("two\nlines"),
                          QStringLiteral("x"),   {},
                          QStringLiteral("y"),   QStringLiteral("z")};
        notes[grownStep - 1] = lines.join(u'\n');
        ReportDocument report(notes, kDate);
        QTextDocument *doc = report.document();
        const int pages = report.paginate(page);
        QVERIFY(pages >= 1);
        auto pageOf = [&](qreal y) { return ::pageOf(y, page); };
        for (int step = 1; step <= 6; ++step) {
            const QTextBlock heading = report.heading(step);
            const QTextBlock first = report.notesFrame(step)->begin().currentBlock();
            // Laid out, after whatever moves the pages took: the heading has its line.
            QCOMPARE(heading.layout()->lineCount(), 1);
            QVERIFY2(pageOf(firstLineTop(doc, heading)) == pageOf(firstLineTop(doc, first)),
                     qPrintable(QStringLiteral("%1 lines, step %2: heading at %3, notes at %4")
                                    .arg(n)
                                    .arg(step)
                                    .arg(firstLineTop(doc, heading))
                                    .arg(firstLineTop(doc, first))));
            if (pageOf(firstLineTop(doc, heading)) > pageOf(firstLineTop(doc, heading) - 1))
                ++moved; // at the very top of a page
        }
        // No line is cut by a page's edge. (The empty block after the last frame, which every
        // document ends with, takes no height.)
        for (QTextBlock b = doc->begin(); b != doc->lastBlock(); b = b.next()) {
            const QRectF at = doc->documentLayout()->blockBoundingRect(b);
            for (int l = 0; l < b.layout()->lineCount(); ++l) {
                const QTextLine line = b.layout()->lineAt(l);
                const qreal top = at.top() + line.y();
                QVERIFY2(pageOf(top) == pageOf(top + line.height() - 1),
                         qPrintable(QStringLiteral("%1 lines: \"%2\" at %3, %4 high")
                                        .arg(n)
                                        .arg(b.text())
                                        .arg(top)
                                        .arg(line.height())));
            }
        }
        QCOMPARE(doc->pageCount(), pages);
    }
    // Some length did bring a heading to a page's foot.
    QVERIFY(moved > 0);
}

void TestReportDocument::paper_followsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("paper");
    QTest::newRow("United States") << QStringLiteral("en_US") << int(QPageSize::Letter);
    QTest::newRow("Canada, French") << QStringLiteral("fr_CA") << int(QPageSize::Letter);
    QTest::newRow("Mexico") << QStringLiteral("es_MX") << int(QPageSize::Letter);
    QTest::newRow("United Kingdom") << QStringLiteral("en_GB") << int(QPageSize::A4);
    QTest::newRow("Germany") << QStringLiteral("de_DE") << int(QPageSize::A4);
    QTest::newRow("Japan") << QStringLiteral("ja_JP") << int(QPageSize::A4);
}

void TestReportDocument::paper_followsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, paper);
    QCOMPARE(int(ReportDocument::paperFor(QLocale(locale))), paper);
}

void TestReportDocument::fileName_carriesTheDate()
{
    QCOMPARE(ReportDocument::fileName(kDate, u"pdf"), QStringLiteral("VOQ Report 2026-03-05.pdf"));
    QCOMPARE(ReportDocument::fileName(QDate(2027, 12, 31), u"md"),
             QStringLiteral("VOQ Report 2027-12-31.md"));
}

VOQ_TEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
