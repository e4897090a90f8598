// The report as a document and as text, apart from any window: the Markdown it becomes, exactly
// and as a Markdown reader gives it back; the text for the clipboard; how the document is cut
// into pages; the paper and the file names; who last changed each step of a project and the
// labelled versions of a step in conflict, in every form.
#include "support/AppFixture.h"

#include "notes/SharedNotes.h"
#include "screens/ReportDocument.h"
#include "screens/ReportStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>

using notes::StepRevision;
using notes::StepState;
using screens::ReportDocument;
using screens::ReportStyle;

namespace {

// The report date of every test here; kHeader and markdown_readsBackAsTyped spell it out as the
// report must print it.
const QDate kDate(2026, 3, 5);
// The title line, a blank line and the date line; each section that expectedMarkdown adds begins
// with "\n## ", so a blank line always parts the date from the first heading.
const QString kHeader = QStringLiteral("# VOQ Report\n\nThursday, March 5, 2026\n");
// The six headings in step order: index i holds step i + 1, as in the notes lists, where
// heading(step) and notesFrame(step) count from 1.
const QStringList kTitles{QStringLiteral("Discover"),  QStringLiteral("Define"),
                          QStringLiteral("Frame"),     QStringLiteral("Ideate"),
                          QStringLiteral("Translate"), QStringLiteral("Implement")};

// An empty or blank step's body, in emphasis; a Markdown reader gives it back as "No notes yet."
// without the asterisks.
const QString kNoNotes = QStringLiteral("*No notes yet.*");

// The Markdown of six sections whose bodies are `bodies` (already Markdown).
QString expectedMarkdown(const QStringList &bodies)
{
    // Builds the whole expected text: each section is "\n## Title\n" followed by "\n" + body +
    // "\n". For a body "x" under Discover it adds "\n## Discover\n\nx\n", so the result ends in
    // exactly one line feed.
    QString out = kHeader;
    for (int i = 0; i < 6; ++i) {
        out += QStringLiteral("\n## ") + kTitles.at(i) + u'\n';
        // value() gives an empty string past the list's end, so a list holding one body leaves the
        // other five steps with kNoNotes.
        out += u'\n' + (bodies.value(i).isEmpty() ? kNoNotes : bodies.value(i)) + u'\n';
    }
    return out;
}

// What a reader of Markdown makes of it: each second-level heading with the text under it, as
// QTextDocument::toPlainText() would give it (line breaks as LF, no-break spaces as spaces).
QList<std::pair<QString, QString>> readBack(const QString &markdown, QString *title, QString *date)
{
    // The Markdown is parsed by Qt's own reader, not by the code under test, so what comes back
    // shows how another reader will see it.
    QTextDocument doc;
    doc.setMarkdown(markdown);
    QList<std::pair<QString, QString>> sections;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        // A hard break stays inside one block as U+2028, and the no-break spaces come from the
        // escapes that keep leading and doubled spaces; replacing both lets the result be compared
        // with the notes as typed.
        text.replace(QChar::LineSeparator, u'\n').replace(QChar::Nbsp, u' ');
        // 0 for a block that is not a heading, such as the date or a line of notes.
        const int level = block.blockFormat().headingLevel();
        if (level == 1) {
            *title = text;
        } else if (level == 2) {
            // A level-two heading opens a section; the blocks that follow, up to the next heading,
            // form its body.
            sections.append({text, QString()});
        } else if (sections.isEmpty()) {
            *date = text;
        } else {
            // Later blocks of the same section are joined with one LF, so paragraphs and list
            // items read back as separate lines.
            QString &body = sections.last().second;
            body += (body.isEmpty() ? QString() : QStringLiteral("\n")) + text;
        }
    }
    return sections;
}

// Where each line of a step's notes is printed: its page, and its top and bottom in the document
// laid out as one long page.
struct PrintedLine {
    // Counted from 0: the pagination test requires it to be below the page count.
    int page;
    // In document coordinates: the block's top plus the line's offset inside the block.
    qreal top;
    qreal bottom;
};

// The top of a block's first line in the document laid out as one long page.
qreal firstLineTop(QTextDocument *doc, const QTextBlock &block)
{
    // The bounding rect gives the block's place in the document; the first line's y adds whatever
    // offset the line has inside the block.
    return doc->documentLayout()->blockBoundingRect(block).top() + block.layout()->lineAt(0).y();
}

// Walks the step's notes frame block by block and records every laid-out line, so a block that
// wraps into many lines yields many entries, each with its own page from pageOf(block, line).
QList<PrintedLine> printedLines(ReportDocument &report, int step)
{
    QList<PrintedLine> lines;
    const QAbstractTextDocumentLayout *layout = report.document()->documentLayout();
    QTextFrame *frame = report.notesFrame(step);
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        const qreal origin = layout->blockBoundingRect(block).top();
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            lines.append(
                {report.pageOf(block, i), origin + line.y(), origin + line.y() + line.height()});
        }
    }
    return lines;
}

// 17 Dec 2026, 09:30 wherever the test runs: the report shows local time.
const QDateTime kChangedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 30)).toUTC();

// The revision id is built from the author's name, so versions by different authors never share
// one.
StepRevision versionBy(const QString &who, const QString &text, const QDateTime &at = kChangedAt)
{
    return StepRevision{text, who, at, QStringLiteral("rev-") + who, {}};
}

// A step with one version and its other two members empty: the case that prints "Last changed by".
StepState changedBy(const QString &who, const QString &text)
{
    return StepState{versionBy(who, text), {}, {}};
}

// A project's six steps: Discover by ann, Define in conflict between ann and bob (a name that
// looks like Markdown), Frame never written, Ideate written before authors were kept, Translate
// by someone the file does not name, Implement emptied by ann.
QList<StepState> projectSteps()
{
    // The second member lists the versions in conflict; bob's name holds Markdown emphasis markers
    // and his text starts like a list item, to show that labels are escaped while notes stay as
    // typed.
    StepState conflict{versionBy(QStringLiteral("ann"), QStringLiteral("ann's text")),
                       {versionBy(QStringLiteral("*bob_b*"), QStringLiteral("- bob's item"))},
                       {}};
    // A revision with no author and no time: the report prints its text with no label at all, as
    // the Ideate section of the expected plain text shows.
    StepState unsigned_{
        StepRevision{QStringLiteral("old"), {}, {}, QStringLiteral("r"), {}}, {}, {}};
    // In order: ann's two lines, the conflict, a default state (no label, "No notes yet."), the
    // unsigned revision, an empty author shown as "someone", and ann's empty text, which keeps its
    // label over "No notes yet.".
    return {changedBy(QStringLiteral("ann"), QStringLiteral("first\nsecond")),
            conflict,
            {},
            unsigned_,
            changedBy({}, QStringLiteral("x")),
            changedBy(QStringLiteral("ann"), {})};
}

} // namespace

// Checks the report's Markdown, plain text, HTML and pagination without any window; the
// data-driven slots get their rows from the matching _data slot.
class TestReportDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markdown_isExact_data();
    void markdown_isExact();
    void markdown_readsBackAsTyped_data();
    void markdown_readsBackAsTyped();
    void markdown_rendersAsTyped_data();
    void markdown_rendersAsTyped();
    void plainText_titlesOverNotes();
    void html_keepsNotesAsText();
    void paginate_keepsHeadingsWithTheirNotes_data();
    void paginate_keepsHeadingsWithTheirNotes();
    void paper_followsTheLocale_data();
    void paper_followsTheLocale();
    void fileName_carriesTheDate();
    void changedAt_inTheLocalesWay_data();
    void changedAt_inTheLocalesWay();
    void authors_inPlainTextAndMarkdown();
    void authors_inTheDocument();
    void myNotes_nameNobody();
};

// Each row gives the six steps' notes and the exact Markdown body expected for each; a list
// shorter than six leaves the remaining steps empty.
void TestReportDocument::markdown_isExact_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("bodies");
    // Stands for each space that Markdown would drop or read as markup: four leading spaces would
    // start a code block, two trailing ones a hard break, and a run of spaces collapses.
    const QString nb(QChar::Nbsp);
    QTest::newRow("none") << QStringList(6) << QStringList(6);
    QTest::newRow("steps 2 and 5 only")
        << QStringList{{}, QStringLiteral("Who is affected"), {}, {}, QStringLiteral("Pilot"), {}}
        << QStringList{{}, QStringLiteral("Who is affected"), {}, {}, QStringLiteral("Pilot"), {}};
    // Each line ends in a backslash hard break, and an empty line becomes a lone backslash, so the
    // notes stay one paragraph instead of splitting at the empty line.
    QTest::newRow("lines, an empty one among them")
        << QStringList{QStringLiteral("one\ntwo\n\nfour")}
        << QStringList{QStringLiteral("one\\\ntwo\\\n\\\nfour")};
    // Leading empty lines are kept as lone breaks, trailing ones dropped, and both CR LF and a
    // bare CR become one LF.
    QTest::newRow("empty lines first; breaks at the end dropped, CR LF as LF")
        << QStringList{QStringLiteral("\nfirst\r\nsecond\rthird\n\n")}
        << QStringList{QStringLiteral("\\\nfirst\\\nsecond\\\nthird")};
    // Every character that could open inline markup gets a backslash, a backslash included; a
    // plain "!" and the "(u)" after an escaped bracket do not.
    QTest::newRow("inline markup")
        << QStringList{QStringLiteral("<b>x</b> & *y* _z_ `c` [l](u) a|b ~s~ \\ ok!")}
        << QStringList{QStringLiteral(
               "\\<b\\>x\\</b\\> \\& \\*y\\* \\_z\\_ \\`c\\` \\[l\\](u) a\\|b \\~s\\~ \\\\ ok!")};
    // Starts that would make a heading, a setext underline, a thematic break, a quote or a list
    // are escaped; "x-y = z" starts with a letter and is left alone, and the lone space after "-"
    // turns into a no-break space.
    QTest::newRow("what a line may start")
        << QStringList{QStringLiteral(
               "# h\n===\n---\n***\n> q\n1.5 kg\nx-y = z\n-5 degrees\n+1\n- \n1.")}
        << QStringList{
               QStringLiteral("\\# h\\\n\\===\\\n\\---\\\n\\*\\*\\*\\\n\\> q\\\n1\\.5 kg\\\n"
                              "x-y = z\\\n\\-5 degrees\\\n\\+1\\\n\\-\u00A0\\\n1\\.")};
    // Blank lines are added before and after the items so that the text line above is not a
    // paragraph the list interrupts, and the line below does not lazily join the last item.
    QTest::newRow("items after a line, and a line after them")
        << QStringList{QStringLiteral("Ideas:\n- first idea\n- second idea\nThat's all")}
        << QStringList{QStringLiteral("Ideas:\n\n- first idea\n- second idea\n\nThat's all")};
    // Bullets and numbers keep the character and the digits typed, leading zeros included; only
    // the tab after a marker becomes one space.
    QTest::newRow("every bullet and number, as typed")
        << QStringList{QStringLiteral("* star\n+ plus\n1. ranked one\n2. ranked two\n10) tenth\n"
                                      "007. bond\n-\ttab")}
        << QStringList{QStringLiteral("* star\n+ plus\n1. ranked one\n2. ranked two\n10) tenth\n"
                                      "007. bond\n- tab")};
    // Nesting is rewritten to the column where the item above starts its text: under "- " that is
    // 2 spaces, under "1. " it is 3, under "10. " it is 4, so "      1. deeper" becomes 4 spaces
    // and "\t- a tab in" becomes 2.
    QTest::newRow("nested by indentation, wherever the text of the item above starts")
        << QStringList{QStringLiteral("- top\n  - nested\n      1. deeper\n  - back\n- again\n"
                                      "\t- a tab in\n10. ten\n  - under ten\n1. one\n - one in")}
        << QStringList{
               QStringLiteral("- top\n  - nested\n    1. deeper\n  - back\n- again\n"
                              "  - a tab in\n10. ten\n    - under ten\n1. one\n   - one in")};
    // A continuation line keeps a hard break and moves to the item's text column ("     and on"
    // becomes "  and on"); a line after a nested item gets a blank line so it goes back to the
    // outer item, and an unindented line leaves the list.
    QTest::newRow("indented lines go on with their item")
        << QStringList{QStringLiteral("- first idea that\n  goes on\n     and on\n- second\n\n"
                                      "  a paragraph of it\n- third\n  - inner\n  more of third\n"
                                      "after")}
        << QStringList{
               QStringLiteral("- first idea that\\\n  goes on\\\n  and on\n- second\n\n"
                              "  a paragraph of it\n- third\n  - inner\n\n  more of third\n\n"
                              "after")};
    // Runs of blank lines become one, blank lines at the start and end go, and a line of spaces
    // alone counts as blank.
    QTest::newRow("blank lines around and between items")
        << QStringList{QStringLiteral("\n- a\n\n\n- b\n  \n\ntext\n\n\n1. c\n\n")}
        << QStringList{QStringLiteral("- a\n\n- b\n\ntext\n\n1. c")};
    // Inside an item the text is escaped as in a paragraph, so "1. not nested" stays text under
    // its bullet and the continuation "---" cannot underline the line above.
    QTest::newRow("markup inside an item escaped")
        << QStringList{QStringLiteral("- *not emphasis* <b>x</b> [l](u)\n- # not a heading\n"
                                      "- 1. not nested\n* - neither\n- > nor a quote\n  ---")}
        << QStringList{QStringLiteral("- \\*not emphasis\\* \\<b\\>x\\</b\\> \\[l\\](u)\n"
                                      "- \\# not a heading\n- 1\\. not nested\n* \\- neither\n"
                                      "- \\> nor a quote\\\n  \\---")};
    // Whitespace alone in a step makes it a step without notes, as the six empty bodies expect.
    QTest::newRow("spaces or line breaks only are no notes")
        << QStringList{QStringLiteral("  \n\t\n"), QStringLiteral("\n\n")} << QStringList(6);
    // Tab at the start of a line becomes one no-break space; in "a  b" the first space stays plain
    // and only the second is protected.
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
    // Six empty strings or a shorter list both pass through the same static function; the document
    // is never built here.
    const QString markdown = ReportDocument::markdown(notes, kDate);
    QCOMPARE(markdown, expectedMarkdown(bodies));
    // CR in the notes must never survive, whichever line ending was typed.
    QVERIFY(!markdown.contains(u'\r'));
    QVERIFY(markdown.endsWith(u'\n') && !markdown.endsWith(QStringLiteral("\n\n")));
}

// The rows need no expected Markdown: the test reads the result back and compares it with the
// notes themselves.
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
    // Block markup of every kind, HTML blocks, reference definitions and table rows included;
    // whatever the reader makes of the escaped text must be the characters typed.
    QTest::newRow("markup of every kind") << QStringList{
        QStringLiteral("<b>x</b> &amp; &lt; *y* __z__ `c` [l](u) ![i](p) a|b ~~s~~ \\n"),
        QStringLiteral("# h\n## h2\n-l\n*s\n+p\n12.n\n2)m\n- \n1."),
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
    // The title and the date come from the level-one heading and the block before the first
    // section.
    const auto sections = readBack(ReportDocument::markdown(notes, kDate), &title, &date);
    QCOMPARE(title, QStringLiteral("VOQ Report"));
    QCOMPARE(date, QStringLiteral("Thursday, March 5, 2026"));
    QCOMPARE(sections.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(sections.at(i).first, kTitles.at(i));
        // A tab at the edge of a line is kept as a space.
        QString typed = notes.value(i);
        // Tabs become no-break spaces in the Markdown, which readBack turns into plain spaces, so
        // the typed text is compared with tabs as spaces.
        typed.replace(u'\t', u' ');
        // An empty step reads back as the no-notes line without its emphasis markers.
        if (typed.isEmpty())
            typed = QStringLiteral("No notes yet.");
        QCOMPARE(sections.at(i).second, typed);
    }
}

void TestReportDocument::markdown_rendersAsTyped_data()
{
    // The first step's notes, and the HTML that CommonMark's reference implementation makes of
    // them: lists where a reader of the plain text sees lists, everything else as typed.
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("html");
    // The placeholder comes out in emphasis, as kNoNotes writes it.
    QTest::newRow("no notes") << QString() << QStringLiteral("<p><em>No notes yet.</em></p>\n");
    QTest::newRow("line breaks and an empty line")
        << QStringLiteral("one\ntwo\n\nfour")
        << QStringLiteral("<p>one<br />\ntwo<br />\n<br />\nfour</p>\n");
    QTest::newRow("items between lines")
        << QStringLiteral("Ideas:\n- first idea\n- second idea\nThat's all")
        << QStringLiteral("<p>Ideas:</p>\n<ul>\n<li>first idea</li>\n<li>second idea</li>\n</ul>\n"
                          "<p>That's all</p>\n");
    // A different delimiter after a blank line starts a new list, and CommonMark keeps its first
    // number in the start attribute.
    QTest::newRow("numbered, from where the notes start")
        << QStringLiteral("1. ranked one\n2. ranked two\n\n7) seventh")
        << QStringLiteral("<ol>\n<li>ranked one</li>\n<li>ranked two</li>\n</ol>\n"
                          "<ol start=\"7\">\n<li>seventh</li>\n</ol>\n");
    QTest::newRow("nested by indentation")
        << QStringLiteral("- top\n  - nested\n      1. deeper\n  - back\n- again\n\t* by a tab")
        << QStringLiteral("<ul>\n<li>top\n<ul>\n<li>nested\n<ol>\n<li>deeper</li>\n</ol>\n</li>\n"
                          "<li>back</li>\n</ul>\n</li>\n<li>again\n<ul>\n<li>by a tab</li>\n</ul>\n"
                          "</li>\n</ul>\n");
    QTest::newRow("an item's lines and paragraphs")
        << QStringLiteral("- first idea that\n  goes on\n- second\n\n  a paragraph of it")
        << QStringLiteral("<ul>\n<li>\n<p>first idea that<br />\ngoes on</p>\n</li>\n<li>\n"
                          "<p>second</p>\n<p>a paragraph of it</p>\n</li>\n</ul>\n");
    QTest::newRow("lines that only look like markup")
        << QStringLiteral("*x* _y_ <b>z</b> `c` [l](u)\n# h\ntitle\n===\n---\n***\n> q\n"
                          "    code?\n-5 degrees\n2024.")
        << QStringLiteral(
               "<p>*x* _y_ &lt;b&gt;z&lt;/b&gt; `c` [l](u)<br />\n# h<br />\ntitle<br />\n"
               "===<br />\n---<br />\n***<br />\n&gt; q<br />\n\u00A0\u00A0\u00A0\u00A0"
               "code?<br />\n-5 degrees<br />\n2024.</p>\n");
    QTest::newRow("markup inside items")
        << QStringLiteral("- *x* <b>y</b>\n- # h\n- 1. n\n- > q\n  ---")
        << QStringLiteral("<ul>\n<li>*x* &lt;b&gt;y&lt;/b&gt;</li>\n<li># h</li>\n<li>1. n</li>\n"
                          "<li>&gt; q<br />\n---</li>\n</ul>\n");
}

// Compares with cmark's HTML instead of Qt's reader, since Qt's reader may accept Markdown that
// CommonMark reads differently.
void TestReportDocument::markdown_rendersAsTyped()
{
    // Skipped, not failed, when cmark is not found on the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("cmark")).isEmpty())
        QSKIP("cmark (Debian cmark) is not installed: cannot render the Markdown");
    QFETCH(QString, notes);
    QFETCH(QString, html);
    QProcess cmark;
    cmark.start(QStringLiteral("cmark"), QStringList());
    QVERIFY(cmark.waitForStarted());
    // Only the first step has notes; the other five fall back to the placeholder.
    cmark.write(ReportDocument::markdown({notes}, kDate).toUtf8());
    // cmark reads to the end of its input; without closing the channel it would never finish and
    // the wait would time out.
    cmark.closeWriteChannel();
    QVERIFY(cmark.waitForFinished(30000));
    QCOMPARE(cmark.exitCode(), 0);
    const QString out = QString::fromUtf8(cmark.readAllStandardOutput());
    // The first section's body lies between its heading and the next heading; the slice below
    // drops the heading itself.
    const QString from = QStringLiteral("<h2>Discover</h2>\n");
    const qsizetype start = out.indexOf(from);
    const qsizetype end = out.indexOf(QStringLiteral("<h2>Define</h2>"));
    QVERIFY2(start >= 0 && end > start, qPrintable(out));
    QCOMPARE(out.sliced(start + from.size(), end - start - from.size()), html);
}

void TestReportDocument::plainText_titlesOverNotes()
{
    // Tags stay as typed and the trailing line feed of the fifth step is dropped, as the expected
    // text shows.
    const QStringList notes{QStringLiteral("a\nb"), {}, {}, {}, QStringLiteral("<i>e</i>\n"), {}};
    // Title and date, then for each step a blank line, its title and its notes, or "No notes
    // yet."; the text ends with a single line feed.
    QCOMPARE(ReportDocument::plainText(notes, kDate),
             QStringLiteral("VOQ Report\nThursday, March 5, 2026\n\nDiscover\na\nb\n\nDefine\n"
                            "No notes yet.\n\nFrame\nNo notes yet.\n\nIdeate\nNo notes yet.\n\n"
                            "Translate\n<i>e</i>\n\nImplement\nNo notes yet.\n"));
}

void TestReportDocument::html_keepsNotesAsText()
{
    // Tags and an ampersand that HTML would take as markup if the notes were written unescaped.
    const QStringList notes{QStringLiteral("<b>bold?</b> & <img src=x>"), {}, {}, {}, {}, {}};
    ReportDocument report(notes, kDate);
    // The document holds the characters as typed, in one block of plain notes.
    QTextFrame *box = report.notesFrame(1);
    // notesFrame counts steps from 1, so this is the first step's box.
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
    // The titles are searched from the last match onward, so the check fails unless they follow
    // "VOQ Report" in step order.
    qsizetype at = text.indexOf(QStringLiteral("VOQ Report"));
    QVERIFY(at >= 0);
    for (const QString &title : kTitles) {
        const qsizetype next = text.indexOf(title, at);
        // Strictly greater, so a title found at the same place as the previous one fails.
        QVERIFY2(next > at, qPrintable(title));
        at = next;
    }
}

void TestReportDocument::paginate_keepsHeadingsWithTheirNotes_data()
{
    // Page bodies in layout pixels: a small one, and A4 and Letter inside 20 mm margins.
    QTest::addColumn<QSizeF>("page");
    // One step in each row is rebuilt longer on each round of the test.
    QTest::addColumn<int>("grownStep");
    QTest::addColumn<int>("firstLines");  // the grown step's lines before it grows
    QTest::addColumn<QString>("between"); // what parts them: typed breaks, or spaces that wrap
    // A4 and Letter bodies in layout pixels; the same A4 size is used again by
    // authors_inTheDocument.
    const QSizeF a4(642.5, 944.9);
    const QString breaks(u'\n');
    QTest::newRow("small") << QSizeF(500, 400) << 1 << 0 << breaks;
    QTest::newRow("A4") << a4 << 1 << 0 << breaks;
    QTest::newRow("Letter") << QSizeF(665.2, 884.9) << 1 << 0 << breaks;
    QTest::newRow("A4, a long third step") << a4 << 3 << 250 << breaks;
    // Joining with spaces makes one paragraph that wraps into many lines, so a cut falls inside a
    // single block.
    QTest::newRow("A4, a long paragraph that wraps") << a4 << 2 << 300 << QStringLiteral(" ");
}

void TestReportDocument::paginate_keepsHeadingsWithTheirNotes()
{
    QFETCH(QSizeF, page);
    QFETCH(int, grownStep);
    QFETCH(int, firstLines);
    QFETCH(QString, between);
    // The border and the padding that close a box on either side of a cut.
    constexpr qreal inset = 3 + 10;
    // One step grows a line (or a few words) at a time, so that each later heading, and each cut
    // through a box, comes to every place near a page's foot at some length.
    int moved = 0;
    int cut = 0;
    // Eighty lengths, one more line each round; with firstLines 250 the third step starts at 251
    // lines.
    for (int n = 1; n <= 80; ++n) {
        QStringList lines;
        // Words parted by spaces are three times as many, so each round adds about one wrapped
        // line, as a typed break does.
        for (int i = 1; i <= (firstLines + n) * (between == u"\n" ? 1 : 3); ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        QStringList notes{QStringLiteral("one"), QStringLiteral("two\nlines"),
                          QStringLiteral("x"),   {},
                          QStringLiteral("y"),   QStringLiteral("z")};
        // grownStep counts from 1 while the list counts from 0.
        notes[grownStep - 1] = lines.join(between);
        ReportDocument report(notes, kDate);
        QTextDocument *doc = report.document();
        // The page count after laying out the whole document for a page body of that size.
        const int pages = report.paginate(page);
        QVERIFY(pages >= 1);
        const QString at = QStringLiteral("%1 lines, step %2").arg(n);
        // The title is the first block and the date the next; the first heading may not stand on
        // an earlier page than the date.
        int lastPage = report.pageOf(doc->firstBlock().next()); // the date's
        for (int step = 1; step <= 6; ++step) {
            const QTextBlock heading = report.heading(step);
            // The heading must lie on one line, so its page is a single page.
            QCOMPARE(heading.layout()->lineCount(), 1);
            const int headingPage = report.pageOf(heading);
            const QList<PrintedLine> printed = printedLines(report, step);
            // Every line is printed, on the page of the one before it or a later one.
            QVERIFY2(headingPage >= lastPage, qPrintable(at.arg(step)));
            // A heading that starts a new page counts towards `moved`, checked at the end.
            if (headingPage > lastPage)
                ++moved; // at the very top of a page
            // A map from page to lines on that page; ordered by page, so last() is the final page
            // the box reaches.
            QMap<int, int> perPage;
            for (const PrintedLine &line : printed) {
                // Each line lies on the heading's page or later and inside the page count.
                QVERIFY2(line.page >= headingPage && line.page < pages, qPrintable(at.arg(step)));
                ++perPage[line.page];
            }
            // The next heading is checked against the page of this step's last line.
            lastPage = printed.last().page;
            // The heading stands with the first lines of its notes, three at least (or all).
            const auto minimum = std::min<qsizetype>(3, printed.size());
            QVERIFY2(perPage.value(headingPage) >= minimum,
                     qPrintable(at.arg(step) + QStringLiteral(": %1 of its lines under the heading")
                                                   .arg(perPage.value(headingPage))));
            // A box cut by a page's edge keeps three of its lines on either side.
            if (perPage.size() > 1) {
                // Counted to prove that some length did cut a box.
                ++cut;
                QVERIFY2(perPage.last() >= 3,
                         qPrintable(at.arg(step) +
                                    QStringLiteral(": %1 lines run on").arg(perPage.last())));
            }
            // A section that fits on a page is not cut.
            const qreal section = printed.last().bottom + inset - firstLineTop(doc, heading);
            // One pixel of slack, so that a section that only just fills a page may still be cut.
            if (section < page.height() - 1)
                QVERIFY2(perPage.size() == 1, qPrintable(at.arg(step)));
        }
        // Nothing stands beyond a page's foot.
        for (int p = 0; p < pages; ++p)
            QVERIFY2(report.contentHeight(p) <= page.height() + 0.5,
                     qPrintable(QStringLiteral("%1 lines: page %2 is %3 tall")
                                    .arg(n)
                                    .arg(p)
                                    .arg(report.contentHeight(p))));
    }
    // Some length did bring a heading to the top of a page, and some cut a box.
    QVERIFY(moved > 0);
    QVERIFY(cut > 0);
}

void TestReportDocument::paper_followsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("paper");
    // The paper id is compared as an int, which is how QFETCH takes it from the row.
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
    // Letter for the three American locales here, A4 for the others.
    QCOMPARE(int(ReportDocument::paperFor(QLocale(locale))), paper);
}

void TestReportDocument::fileName_carriesTheDate()
{
    // The date in year-month-day form, then the extension with a dot added before it.
    QCOMPARE(ReportDocument::fileName(kDate, u"pdf"), QStringLiteral("VOQ Report 2026-03-05.pdf"));
    QCOMPARE(ReportDocument::fileName(QDate(2027, 12, 31), u"md"),
             QStringLiteral("VOQ Report 2027-12-31.md"));
}

void TestReportDocument::changedAt_inTheLocalesWay_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("British") << QStringLiteral("en_GB") << QStringLiteral("17 Dec 2026, 09:30");
    QTest::newRow("American") << QStringLiteral("en_US") << QStringLiteral("Dec 17, 2026, 9:30 AM");
    QTest::newRow("German") << QStringLiteral("de_DE") << QStringLiteral("17. Dez. 2026, 09:30");
    // The C locale's long format is not used as it stands: the text has no seconds.
    QTest::newRow("no seconds in C") << QStringLiteral("C") << QStringLiteral("17 Dec 2026, 09:30");
}

void TestReportDocument::changedAt_inTheLocalesWay()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QString shown = notes::changedAtText(kChangedAt, QLocale(locale));
    // Newer locale data parts the time from AM with a narrow no-break space.
    shown.replace(QChar(0x202F), u' ');
    QCOMPARE(shown, expected);
    // A time never set gives no text at all.
    QCOMPARE(notes::changedAtText(QDateTime(), QLocale(locale)), QString());
}

void TestReportDocument::authors_inPlainTextAndMarkdown()
{
    // The default locale, as the report itself uses when none is given.
    const QString when = notes::changedAtText(kChangedAt);
    const QList<StepState> steps = projectSteps();
    // One version gives "Last changed by", each version in conflict gives "Version by" with a
    // blank line between; Frame and Ideate get no label, an empty author reads "someone", and
    // ann's emptied step keeps its label over the no-notes line.
    QCOMPARE(ReportDocument::plainText(kDate, steps),
             QStringLiteral("VOQ Report\nThursday, March 5, 2026\n\n"
                            "Discover\nLast changed by ann, %1\nfirst\nsecond\n\n"
                            "Define\nVersion by ann, %1\nann's text\n\n"
                            "Version by *bob_b*, %1\n- bob's item\n\n"
                            "Frame\nNo notes yet.\n\n"
                            "Ideate\nold\n\n"
                            "Translate\nLast changed by someone, %1\nx\n\n"
                            "Implement\nLast changed by ann, %1\nNo notes yet.\n")
                 .arg(when));
    // Labels in emphasis, escaped as notes are; the notes under them as always.
    QCOMPARE(ReportDocument::markdown(kDate, steps),
             kHeader + QStringLiteral("\n## Discover\n\n*Last changed by ann, %1*\n\n"
                                      "first\\\nsecond\n"
                                      "\n## Define\n\n**Version by ann, %1**\n\nann's text\n"
                                      "\n**Version by \\*bob\\_b\\*, %1**\n\n- bob's item\n"
                                      "\n## Frame\n\n*No notes yet.*\n"
                                      "\n## Ideate\n\nold\n"
                                      "\n## Translate\n\n*Last changed by someone, %1*\n\nx\n"
                                      "\n## Implement\n\n*Last changed by ann, %1*\n\n"
                                      "*No notes yet.*\n")
                           .arg(when));
    // A reader of Markdown shows the labels as they read, never as marker lines.
    QTextDocument read;
    // Read back with Qt's Markdown reader, to see the labels as a reader shows them.
    read.setMarkdown(ReportDocument::markdown(kDate, steps));
    const QString text = read.toPlainText();
    // The escapes in bob's name must read back as the name itself, not as emphasis.
    QVERIFY2(text.contains(QStringLiteral("Version by *bob_b*, ") + when), qPrintable(text));
    QVERIFY(!text.contains(u"\u2014"));
}

void TestReportDocument::authors_inTheDocument()
{
    const QString when = notes::changedAtText(kChangedAt);
    // The constructor taking steps, not plain notes, is the one that writes bylines.
    ReportDocument report(kDate, projectSteps());
    // Under the title, in a line of its own: who last changed the step.
    QCOMPARE(report.heading(1).next().text(), QStringLiteral("Last changed by ann, ") + when);
    // The byline's own pixel size, not the notes' size.
    QCOMPARE(report.heading(1).next().charFormat().font().pixelSize(),
             ReportStyle::kBylinePixelSize);
    // Frame has no versions, so its heading is followed directly by the first block of its notes.
    QCOMPARE(report.heading(3).next(), report.notesFrame(3)->begin().currentBlock());
    // A step in conflict: each version under its label, in bold, a blank line between.
    QStringList lines;
    QList<bool> bold;
    // Collects every block of the conflict's box, and the weight of each non-empty one.
    for (QTextFrame::iterator it = report.notesFrame(2)->begin(); !it.atEnd(); ++it) {
        lines.append(it.currentBlock().text());
        if (!it.currentBlock().text().isEmpty())
            bold.append(it.currentBlock().begin().fragment().charFormat().fontWeight() >=
                        QFont::Bold);
    }
    QCOMPARE(lines,
             QStringList({QStringLiteral("Version by ann, ") + when, QStringLiteral("ann's text"),
                          QString(), QStringLiteral("Version by *bob_b*, ") + when,
                          QStringLiteral("- bob's item")}));
    // Only the two labels are bold; the empty block between the versions is skipped in this list.
    QCOMPARE(bold, QList<bool>({true, false, true, false}));
    // Cut into pages, a heading keeps the line under it and three lines of its notes.
    QStringList many;
    for (int i = 1; i <= 200; ++i)
        many.append(QStringLiteral("line %1").arg(i));
    QList<StepState> steps;
    for (int step = 1; step <= 6; ++step)
        steps.append(changedBy(QStringLiteral("ann"),
                               step == 3 ? many.join(u'\n') : QStringLiteral("a\nb\nc")));
    // Step 3 starts at 200 lines and grows by one each round, so the page breaks move past every
    // other heading.
    for (int extra = 0; extra < 40; ++extra) {
        // Index 2 is step 3; the text of its shown version grows in place.
        steps[2].current->text += QStringLiteral("\nmore");
        ReportDocument pages(kDate, steps);
        // The A4 body used in the pagination test.
        const int count = pages.paginate(QSizeF(642.5, 944.9));
        QVERIFY(count > 1);
        for (int step = 1; step <= 6; ++step) {
            const int headingPage = pages.pageOf(pages.heading(step));
            // The byline must stay on its heading's page.
            QCOMPARE(pages.pageOf(pages.heading(step).next()), headingPage);
            int under = 0;
            // Counts how many of the first three blocks of the notes stand on the heading's page;
            // the loop stops after three.
            for (QTextFrame::iterator it = pages.notesFrame(step)->begin();
                 !it.atEnd() && under < 3; ++it)
                under += pages.pageOf(it.currentBlock()) == headingPage ? 1 : 0;
            QVERIFY2(under == 3,
                     qPrintable(QStringLiteral("step %1, %2 more").arg(step).arg(extra)));
        }
    }
}

void TestReportDocument::myNotes_nameNobody()
{
    // Notes without authors, as a single person's notes have.
    const QStringList notes{QStringLiteral("mine"), {}, {}, {}, {}, {}};
    ReportDocument report(notes, kDate);
    // With no byline the heading is followed directly by the notes.
    QCOMPARE(report.heading(1).next(), report.notesFrame(1)->begin().currentBlock());
    QVERIFY(!ReportDocument::plainText(notes, kDate).contains(u"changed by"));
    QVERIFY(!ReportDocument::markdown(notes, kDate).contains(u"changed by"));
    // Every step built from these notes has an empty byline.
    for (const StepState &step : notes::stepsOfMyNotes(notes))
        QCOMPARE(ReportDocument::byline(step), QString());
}

VOQ_TEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
