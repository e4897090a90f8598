// The report page's ways out, through the real window: its title-bar actions and their keys,
// the PDF (read back with pdftotext), the printed pages (a printer that writes a PDF), the
// Markdown file, the clipboard, and what happens when a file cannot be written, the notes cannot
// be read or a dialog is cancelled; with a project, who changed each step and a conflict's
// labelled versions in every form. The dialogs are answered by the test, for its page alone.
#include "support/AppFixture.h"
#include "support/Idle.h"
#include "support/TeamProject.h"
#include "support/TempDataHome.h"
#include "support/UrlCatcher.h"

#include "notes/DataManager.h"
#include "notes/PreferenceStore.h"
#include "notes/Projects.h"
#include "notes/SharedNotes.h"
#include "screens/MainScreen.h"
#include "screens/ReportDocument.h"
#include "screens/ReportExport.h"
#include "screens/ReportScreen.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/IconButton.h"
#include "ui/Notice.h"
#include "ui/PageFrame.h"
#include "ui/TextRow.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <numeric>

using notes::DataManager;
using screens::ReportDialogs;
using screens::ReportDocument;
using screens::ReportExport;
using screens::ReportScreen;

namespace {

const QStringList kTitles{QStringLiteral("Discover"),  QStringLiteral("Define"),
                          QStringLiteral("Frame"),     QStringLiteral("Ideate"),
                          QStringLiteral("Translate"), QStringLiteral("Implement")};

// Answers the page's dialogs as the test says, and remembers what they were asked.
class Answers final : public ReportDialogs {
public:
    QStringList files;  // the next answers of the save dialog, front first; "" cancels
    QString printToPdf; // where the print dialog sends the pages; empty cancels
    int fileQuestions = 0;
    int printQuestions = 0;
    QString suggested;
    QString filter;
    QString suffix;

    QString saveFileName(QWidget *, const QString &, const QString &offered,
                         const QString &nameFilter, const QString &defaultSuffix) override
    {
        ++fileQuestions;
        suggested = offered;
        filter = nameFilter;
        suffix = defaultSuffix;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    std::function<void(const QPrinter &)> onPrinter; // sees the printer as the dialog gets it
    bool setUpPrinter(QWidget *, QPrinter &printer) override
    {
        ++printQuestions;
        if (onPrinter)
            onPrinter(printer);
        if (printToPdf.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToPdf);
        return true;
    }
};

bool save(int step, const QString &notes)
{
    return finishes(DataManager::saveNotes(step, notes));
}

// A fresh store, a folder to write into, the real window, and the report opened over the home
// page with its dialogs answered by the test.
struct Session {
    TempDataHome home;
    QTemporaryDir out;
    AppFixture app{QSize(1280, 800)};
    ReportScreen *page = nullptr;
    Answers *answers = nullptr;

    // Stores `notes` (six, or fewer for the first steps) and opens the report; false when
    // either failed.
    [[nodiscard]] bool open(const QStringList &notes)
    {
        for (int step = 1; step <= notes.size(); ++step) {
            if (!save(step, notes.at(step - 1)))
                return false;
        }
        ReportScreen::start(app.home());
        page = app.topAs<ReportScreen>();
        if (!page || !home.isValid() || !out.isValid())
            return false;
        answers = new Answers;
        page->setDialogs(std::unique_ptr<ReportDialogs>(answers));
        return support::runUntilIdle();
    }
    QString file(const QString &name) const { return out.filePath(name); }
    bool outIsEmpty() const { return QDir(out.path()).isEmpty(); }
};

void putOnClipboard(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Presses `keys` in the window and waits until the action they start has ended.
bool pressAndFinish(AppFixture &app, ReportScreen *page, const QKeySequence &keys)
{
    QSignalSpy finished(page->exporter(), &ReportExport::finished);
    QTest::keySequence(&app.window(), keys);
    return finished.count() > 0 || finished.wait(5000);
}

const QKeySequence kPrint(Qt::CTRL | Qt::Key_P);
const QKeySequence kSavePdf(Qt::CTRL | Qt::Key_S);
const QKeySequence kSaveMarkdown(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
const QKeySequence kCopy(Qt::CTRL | Qt::SHIFT | Qt::Key_C);

// The text of a PDF, page by page; empty with a reason when pdftotext failed.
QStringList pdfPages(const QString &file, QString *error)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"),
              {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        *error = QString::fromLocal8Bit(run.readAllStandardError());
        return {};
    }
    // As a search or a copy reads it: not normalised, so a ligature drawn in place of the
    // letters it joins ("ﬁ" for "fi") would not match them.
    QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool hasPdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Every line of text on the pages, trimmed, the empty ones left out.
QStringList textLines(const QStringList &pages)
{
    QStringList lines;
    for (const QString &page : pages) {
        for (const QString &line : page.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        }
    }
    return lines;
}

// Longer lines of notes than this may wrap on paper.
constexpr int kWrapsBeyond = 60;

// Checks the PDF at `file` holds the report of `notes`: the header, the six headings in step
// order, every line of notes exactly once and in its own section, and numbered pages.
void checkReportPdf(const QString &file, const QStringList &notes, int *pageCount = nullptr)
{
    QString error;
    const QStringList pages = pdfPages(file, &error);
    QVERIFY2(!pages.isEmpty(), qPrintable(error));
    if (pageCount)
        *pageCount = int(pages.size());
    const QStringList lines = textLines(pages);
    QCOMPARE(lines.value(0), QStringLiteral("VOQ Report"));
    QVERIFY(lines.contains(ReportDocument::dateText(QDate::currentDate())));
    QList<qsizetype> headingAt;
    for (const QString &title : kTitles) {
        headingAt.append(lines.indexOf(title));
        QVERIFY2(headingAt.last() > 0, qPrintable(title));
        QCOMPARE(lines.count(title), 1);
    }
    for (int i = 1; i < 6; ++i)
        QVERIFY2(headingAt.at(i) > headingAt.at(i - 1), qPrintable(kTitles.at(i)));
    headingAt.append(lines.size());
    // A line that wraps comes out as several; its words, each written once, are counted then.
    QStringList words;
    for (const QString &line : lines)
        words += line.split(u' ', Qt::SkipEmptyParts);
    for (int step = 1; step <= 6; ++step) {
        for (const QString &line : notes.value(step - 1).split(u'\n')) {
            if (line.trimmed().isEmpty())
                continue;
            if (line.size() > kWrapsBeyond) {
                for (const QString &word : line.split(u' ', Qt::SkipEmptyParts))
                    QVERIFY2(words.count(word) == 1,
                             qPrintable(word +
                                        QStringLiteral(" found %1 times").arg(words.count(word))));
                continue;
            }
            QCOMPARE(lines.count(line.trimmed()), 1);
            const qsizetype at = lines.indexOf(line.trimmed());
            QVERIFY2(at > headingAt.at(step - 1) && at < headingAt.at(step), qPrintable(line));
        }
    }
    for (int p = 1; p <= pages.size(); ++p) {
        const QString footer = QStringLiteral("Page %1 of %2").arg(p).arg(pages.size());
        QVERIFY2(pages.at(p - 1).contains(footer), qPrintable(footer));
    }
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

ui::AlertDialog *problemShown(AppFixture &app)
{
    return qobject_cast<ui::AlertDialog *>(app.top());
}

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actions_inTheTitleBarNamedAndReachable();
    void pdf_holdsEveryNoteOnceInOrder_data();
    void pdf_holdsEveryNoteOnceInOrder();
    void print_sendsTheNumberedPages();
    void pdf_sectionRunningOnRepeatsItsHeading_data();
    void pdf_sectionRunningOnRepeatsItsHeading();
    void pdf_leavesNoLineNorHeadingAlone_data();
    void pdf_leavesNoLineNorHeadingAlone();
    void markdown_fileIsTheStoredNotes();
    void copy_putsTextAndHtmlOnTheClipboard();
    void copy_ctrlCStillCopiesASelection();
    void unwritableDestination_saysSoLeavesNothingAndRetries_data();
    void unwritableDestination_saysSoLeavesNothingAndRetries();
    void existingFile_isReplacedWhole();
    void cancel_changesNothing();
    void done_saysSoInANoticeThatLeavesByItself_data();
    void done_saysSoInANoticeThatLeavesByItself();
    void suggestedFolder_isDocumentsOrElseHome();
    void failedLoad_saysSoAndProducesNothing();
    void systemSaveDialog_offersTheNameAndConfirmsReplacing();
    void project_everyFormNamesAuthorsAndLabelsAConflict();
};

void TestReportExport::actions_inTheTitleBarNamedAndReachable()
{
    Session s;
    QVERIFY(s.open({}));
    AppFixture &app = s.app;

    // Four white icons at the trailing edge of the bar, after the title, in this order; their
    // tooltips tell their keys.
    const struct {
        QString name;
        QString label;
        QString tip;
    } expected[] = {{QStringLiteral("printAction"), QStringLiteral("Print…"),
                     QStringLiteral("Print… (Ctrl+P)")},
                    {QStringLiteral("savePdfAction"), QStringLiteral("Save as PDF…"),
                     QStringLiteral("Save as PDF… (Ctrl+S)")},
                    {QStringLiteral("saveMarkdownAction"), QStringLiteral("Save as Markdown…"),
                     QStringLiteral("Save as Markdown… (Ctrl+Shift+S)")},
                    {QStringLiteral("copyAction"), QStringLiteral("Copy report"),
                     QStringLiteral("Copy report (Ctrl+Shift+C)")}};
    QWidget *bar = s.page->titleBar();
    const QImage shot = bar->grab().toImage();
    int left = geometryIn(s.page->titleLabel(), bar).left();
    for (const auto &[name, label, tip] : expected) {
        auto *button = part<ui::IconButton>(s.page, name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY(button->isVisible());
        QCOMPARE(button->toolTip(), tip);
        QCOMPARE(button->accessibleName(), label);
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        const QRect at = geometryIn(button, bar);
        QVERIFY2(at.left() > left, qPrintable(name));
        QVERIFY(bar->rect().contains(at));
        left = at.left();
        // The icon is painted, in white, on the bar's colour.
        bool white = false;
        for (int x = at.left(); x <= at.right() && !white; ++x) {
            for (int y = at.top(); y <= at.bottom() && !white; ++y)
                white = shot.pixelColor(x, y) == QColor(Qt::white);
        }
        QVERIFY2(white, qPrintable(name));
    }
    // A click does what the key does: each action asks its own question.
    AppFixture::click(part<QWidget>(s.page, QStringLiteral("savePdfAction")));
    QTRY_COMPARE(s.answers->fileQuestions, 1);
    QCOMPARE(s.answers->suffix, QStringLiteral("pdf"));
    QVERIFY(pressAndFinish(app, s.page, kSavePdf));
    QCOMPARE(s.answers->fileQuestions, 2);
    QCOMPARE(s.answers->suffix, QStringLiteral("pdf"));
    QCOMPARE(s.answers->filter, QStringLiteral("PDF (*.pdf)"));
    QVERIFY(pressAndFinish(app, s.page, kSaveMarkdown));
    QCOMPARE(s.answers->fileQuestions, 3);
    QCOMPARE(s.answers->suffix, QStringLiteral("md"));
    QCOMPARE(s.answers->filter, QStringLiteral("Markdown (*.md)"));
    // Named after today.
    QCOMPARE(QFileInfo(s.answers->suggested).fileName(),
             ReportDocument::fileName(QDate::currentDate(), u"md"));
    QVERIFY(pressAndFinish(app, s.page, kPrint));
    QCOMPARE(s.answers->printQuestions, 1);

    // Tab reaches them, from the close control on.
    s.page->leadingButton()->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                   : QString());
    }
    QCOMPARE(reached,
             (QStringList{QStringLiteral("printAction"), QStringLiteral("savePdfAction"),
                          QStringLiteral("saveMarkdownAction"), QStringLiteral("copyAction")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([] {
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        return copied && copied->hasHtml();
    }));

    // Covered by another layer, the page leaves the keys alone.
    app.navigator()->push(new QWidget, ui::Navigator::LayerKind::Overlay);
    QVERIFY(app.top() != s.page);
    QTest::keySequence(&app.window(), kSavePdf);
    QVERIFY(support::runUntilIdle());
    QCOMPARE(s.answers->fileQuestions, 3);
}

void TestReportExport::pdf_holdsEveryNoteOnceInOrder_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("none") << QStringList(6) << false;
    QTest::newRow("steps 2 and 5 only") << QStringList{{}, QStringLiteral("Who is affected"), {},
                                                       {}, QStringLiteral("Pilot in ward 3"), {}}
                                        << false;
    QStringList every;
    for (int step = 1; step <= 6; ++step)
        every.append(QStringLiteral("step %1 first\nstep %1 second\nstep %1 third").arg(step));
    QTest::newRow("every step, several lines") << every << false;
    QStringList lines;
    for (int i = 1; i <= 250; ++i)
        lines.append(QStringLiteral("long note line %1").arg(i));
    QTest::newRow("a very long note")
        << QStringList{{}, {}, lines.join(u'\n'), QStringLiteral("after the long one"), {}, {}}
        << true;
    QStringList words;
    for (int i = 1; i <= 1500; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    QTest::newRow("a paragraph that wraps over pages")
        << QStringList{QStringLiteral("before"), words.join(u' '), {}, {}, {}, {}} << true;
    QTest::newRow("markup and letters beyond ASCII")
        << QStringList{QStringLiteral("<b>not bold</b> & <i>x</i>"),
                       QStringLiteral("**stars** _under_ `ticks` # hash"),
                       QStringLiteral("Zoë, café, naïve"),
                       QStringLiteral("Łódź Ωμέγα Привет"),
                       QStringLiteral("&amp; &lt;p&gt;"),
                       {}}
        << false;
    // Pairs a font may draw as one glyph, in the notes and in the headings ("Define",
    // "Identify" would read "Deﬁne").
    QTest::newRow("ligature pairs") << QStringList{QStringLiteral("field, fluid flow"),
                                                   QStringLiteral("offer, staff"),
                                                   QStringLiteral("office, affluent, stuffing"),
                                                   QStringLiteral("Define the fit, refine"),
                                                   QStringLiteral("ﬁ as typed"),
                                                   {}}
                                    << false;
}

void TestReportExport::pdf_holdsEveryNoteOnceInOrder()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (Debian poppler-utils) is not installed: cannot read the PDF back");
    QFETCH(QStringList, notes);
    QFETCH(bool, severalPages);
    Session s;
    QVERIFY(s.open(notes));
    const QString file = s.file(QStringLiteral("report.pdf"));
    s.answers->files = {file};
    QVERIFY(pressAndFinish(s.app, s.page, kSavePdf));
    QVERIFY(!problemShown(s.app));
    QVERIFY(readAll(file).startsWith(QStringLiteral("%PDF-")));
    int pages = 0;
    checkReportPdf(file, notes, &pages);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pages > 1, severalPages);
    // No ligature character but those the notes hold.
    QString error;
    const QString text = pdfPages(file, &error).join(u'\f');
    for (char16_t c = 0xFB00; c <= 0xFB06; ++c)
        QCOMPARE(text.count(QChar(c)), notes.join(u' ').count(QChar(c)));
}

void TestReportExport::print_sendsTheNumberedPages()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (Debian poppler-utils) is not installed: cannot read the pages back");
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(QStringLiteral("printed line %1").arg(i));
    const QStringList notes{QStringLiteral("found <a need>"), {}, {}, lines.join(u'\n'), {}, {}};
    Session s;
    QVERIFY(s.open(notes));
    s.answers->printToPdf = s.file(QStringLiteral("printed.pdf"));
    QVERIFY(pressAndFinish(s.app, s.page, kPrint));
    QCOMPARE(s.answers->printQuestions, 1);
    int pages = 0;
    checkReportPdf(s.answers->printToPdf, notes, &pages);
    QVERIFY(pages > 1);
}

void TestReportExport::pdf_sectionRunningOnRepeatsItsHeading_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("saved as PDF") << kSavePdf;
    QTest::newRow("printed") << kPrint;
}

void TestReportExport::pdf_sectionRunningOnRepeatsItsHeading()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (Debian poppler-utils) is not installed: cannot read the PDF back");
    QFETCH(QKeySequence, keys);
    // Frame's notes run over two page breaks; Ideate's fit on the page where they begin.
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(QStringLiteral("frame line %1").arg(i));
    const QStringList notes{QStringLiteral("short"),    {}, lines.join(u'\n'),
                            QStringLiteral("after it"), {}, {}};
    Session s;
    QVERIFY(s.open(notes));
    const QString file = s.file(QStringLiteral("report.pdf"));
    s.answers->files = {file};
    s.answers->printToPdf = file;
    QVERIFY(pressAndFinish(s.app, s.page, keys));
    checkReportPdf(file, notes);
    if (QTest::currentTestFailed())
        return;
    QString error;
    const QStringList pages = pdfPages(file, &error);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QVERIFY(!pages.first().contains(QStringLiteral("(continued)")));
    // Each page the notes run on to begins with their heading again; the page after them, with
    // the next section's own heading.
    int continued = 0;
    for (qsizetype p = 1; p < pages.size(); ++p) {
        const QStringList onPage = textLines({pages.at(p)});
        const bool runsOn = std::any_of(onPage.cbegin(), onPage.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("frame line"));
        });
        QCOMPARE(onPage.value(0) == QStringLiteral("Frame (continued)"), runsOn);
        QCOMPARE(pages.at(p).count(QStringLiteral("(continued)")), runsOn ? 1 : 0);
        continued += runsOn ? 1 : 0;
    }
    QVERIFY(continued >= 2);
}

void TestReportExport::pdf_leavesNoLineNorHeadingAlone_data()
{
    // Frame's notes are `a` times as many lines as fit below its heading on the first page, plus
    // `b` times as many as a whole page holds, plus `c`. Discover's notes are made long enough
    // that `room` lines of Frame fit below its heading on the first page (-1: Discover is one
    // line). Frame's heading is expected on page `headingPage` (from 0).
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("headingPage");
    QTest::newRow("a note just over a page") << -1 << 0 << 1 << 1 << 0;
    QTest::newRow("one line would run on: the note goes over whole") << -1 << 1 << 0 << 1 << 1;
    QTest::newRow("two lines would run on") << -1 << 1 << 0 << 2 << 1;
    QTest::newRow("one line would run on to a third page") << -1 << 1 << 1 << 1 << 0;
    QTest::newRow("two lines would run on to a third page") << -1 << 1 << 1 << 2 << 0;
    QTest::newRow("one line would stay below the heading") << 1 << 0 << 2 << 0 << 1;
    QTest::newRow("two lines would stay below the heading") << 2 << 0 << 2 << 0 << 1;
    QTest::newRow("the heading at a page's foot") << 0 << 0 << 2 << 0 << 1;
    QTest::newRow("three lines below the heading stay") << 3 << 0 << 2 << 0 << 0;
}

void TestReportExport::pdf_leavesNoLineNorHeadingAlone()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (Debian poppler-utils) is not installed: cannot read the PDF back");
    QFETCH(int, room);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, headingPage);
    auto numbered = [](const QString &what, int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines.append(QStringLiteral("%1 line %2").arg(what).arg(i));
        return lines.join(u'\n');
    };
    Session s;
    QVERIFY(s.open({QStringLiteral("short"),
                    {},
                    numbered(QStringLiteral("frame"), 200),
                    QStringLiteral("after it")}));
    // Lines of Frame on each page, and on which the heading stands.
    auto printed = [&](QString *error) {
        const QString file = s.file(QStringLiteral("report.pdf"));
        s.answers->files = {file};
        QList<int> perPage;
        int heading = -1;
        if (!pressAndFinish(s.app, s.page, kSavePdf)) {
            *error = QStringLiteral("not saved");
            return std::pair(perPage, heading);
        }
        const QStringList pages = pdfPages(file, error);
        for (const QString &page : pages) {
            const QStringList lines = textLines({page});
            if (lines.contains(QStringLiteral("Frame")))
                heading = int(perPage.size());
            perPage.append(int(std::count_if(lines.cbegin(), lines.cend(), [](const QString &l) {
                return l.startsWith(QStringLiteral("frame line"));
            })));
        }
        return std::pair(perPage, heading);
    };
    // How many lines of Frame fit below its heading on the first page, and on a whole page.
    QString error;
    const auto [measured, measuredHeading] = printed(&error);
    QVERIFY2(measured.size() >= 3 && measuredHeading == 0, qPrintable(error));
    const int firstRoom = measured.at(0);
    const int pageRoom = measured.at(1);
    QVERIFY(firstRoom > 6 && pageRoom > firstRoom);

    // Each line of Discover takes the room of one of Frame.
    if (room >= 0)
        QVERIFY(save(1, numbered(QStringLiteral("discover"), 1 + firstRoom - room)));
    const int lines = a * (room >= 0 ? room : firstRoom) + b * pageRoom + c;
    QVERIFY(save(3, numbered(QStringLiteral("frame"), lines)));
    const auto [perPage, heading] = printed(&error);
    QVERIFY2(!perPage.isEmpty(), qPrintable(error));
    const QString shown = QStringLiteral("%1 lines of Frame, by page:").arg(lines);
    QString counts;
    for (int n : perPage)
        counts += u' ' + QString::number(n);
    QCOMPARE(std::accumulate(perPage.cbegin(), perPage.cend(), 0), lines);
    QVERIFY2(heading == headingPage, qPrintable(shown + counts));
    // Below the heading three lines at least; on each page a box runs on to, three at least;
    // a note shorter than a page on one.
    QVERIFY2(perPage.at(heading) >= 3, qPrintable(shown + counts));
    for (qsizetype p = heading + 1; p < perPage.size(); ++p)
        QVERIFY2(perPage.at(p) == 0 || perPage.at(p) >= 3, qPrintable(shown + counts));
    if (lines < pageRoom)
        QVERIFY2(perPage.at(heading) == lines, qPrintable(shown + counts));
}

void TestReportExport::markdown_fileIsTheStoredNotes()
{
    Session s;
    QVERIFY(s.open({QStringLiteral("first\r\nsecond *bold*")}));
    // Saved after the page last loaded: the file has what the store holds at the press.
    QVERIFY(save(4, QStringLiteral("Zoë's idea")));
    const QString file = s.file(QStringLiteral("report.md"));
    s.answers->files = {file};
    const QDate before = QDate::currentDate();
    QVERIFY(pressAndFinish(s.app, s.page, kSaveMarkdown));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QStringList notes{
        QStringLiteral("first\r\nsecond *bold*"), {}, {}, QStringLiteral("Zoë's idea"), {}, {}};
    QVERIFY(bytes == ReportDocument::markdown(notes, before).toUtf8() ||
            bytes == ReportDocument::markdown(notes, QDate::currentDate()).toUtf8());
    QVERIFY(bytes.contains("## Ideate\n\nZo\xc3\xab's idea\n"));
    QVERIFY(bytes.contains("first\\\nsecond \\*bold\\*\n"));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.endsWith("\n") && !bytes.endsWith("\n\n"));
}

void TestReportExport::copy_putsTextAndHtmlOnTheClipboard()
{
    const QStringList notes{{}, QStringLiteral("<b>who</b> & why\nsecond line"), {}, {}, {}, {}};
    Session s;
    QVERIFY(s.open(notes));
    QGuiApplication::clipboard()->clear();
    QVERIFY(pressAndFinish(s.app, s.page, kCopy));
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), ReportDocument::plainText(notes, QDate::currentDate()));
    QVERIFY(mime->hasHtml());
    const QString html = mime->html();
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;who&lt;/b&gt; &amp; why")));
    QVERIFY(!html.contains(QStringLiteral("<b>who")));
    // As a word processor pastes it: the headings and the notes, as text.
    QTextDocument pasted;
    pasted.setHtml(html);
    const QString text = pasted.toPlainText();
    for (const QString &title : kTitles)
        QVERIFY2(text.contains(title), qPrintable(title));
    QVERIFY(text.contains(QStringLiteral("<b>who</b> & why\nsecond line")));
    QVERIFY(!problemShown(s.app));
}

void TestReportExport::copy_ctrlCStillCopiesASelection()
{
    Session s;
    QVERIFY(s.open({{}, {}, QStringLiteral("select me please")}));
    auto *box = part<ui::GrowingTextEdit>(s.page, QStringLiteral("notes3"));
    QTRY_COMPARE(box->text(), QStringLiteral("select me please"));
    box->setFocus(Qt::MouseFocusReason);
    QTextCursor cursor(box->document());
    cursor.setPosition(7);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(box, QKeySequence::Copy);
    QVERIFY(support::runUntilIdle());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("me"));
    // With the focus still in the box, Shift takes the whole report.
    QVERIFY(pressAndFinish(s.app, s.page, kCopy));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             ReportDocument::plainText({{}, {}, QStringLiteral("select me please")},
                                       QDate::currentDate()));
}

void TestReportExport::unwritableDestination_saysSoLeavesNothingAndRetries_data()
{
    QTest::addColumn<QString>("where"); // relative to a fresh folder
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("PDF into a folder that is gone")
        << QStringLiteral("gone/report.pdf") << kSavePdf;
    QTest::newRow("Markdown into a folder that is gone")
        << QStringLiteral("gone/report.md") << kSaveMarkdown;
    QTest::newRow("Markdown over a folder") << QStringLiteral("folder") << kSaveMarkdown;
    QTest::newRow("PDF over a folder") << QStringLiteral("folder") << kSavePdf;
}

void TestReportExport::unwritableDestination_saysSoLeavesNothingAndRetries()
{
    QFETCH(QString, where);
    QFETCH(QKeySequence, keys);
    Session s;
    QVERIFY(s.open({{}, QStringLiteral("kept notes")}));
    QVERIFY(QDir(s.out.path()).mkdir(QStringLiteral("folder")));
    const QString bad = s.file(where);
    s.answers->files = {bad};
    QVERIFY(pressAndFinish(s.app, s.page, keys));

    // The alert names the file and why; nothing else is there.
    ui::AlertDialog *alert = problemShown(s.app);
    QVERIFY(alert);
    QCOMPARE(alert->titleLabel()->text(), QStringLiteral("The report could not be saved"));
    const QString message = part<QLabel>(alert, QStringLiteral("problemText"))->text();
    const QString shown = QDir::toNativeSeparators(bad);
    QVERIFY2(message.startsWith(shown + QStringLiteral(" could not be written: ")),
             qPrintable(message));
    // A reason follows, then the way on.
    QVERIFY2(message.endsWith(QStringLiteral(". Please choose another place.")) &&
                 message.size() > shown.size() + 60,
             qPrintable(message));
    QCOMPARE(QDir(s.out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("folder")});
    QVERIFY(QDir(s.file(QStringLiteral("folder"))).isEmpty());
    // While the alert is up, the keys do nothing; it goes with its one action.
    QTest::keySequence(&s.app.window(), keys);
    QVERIFY(support::runUntilIdle());
    QCOMPARE(s.answers->fileQuestions, 1);
    AppFixture::click(alert->actions().at(0));
    QCOMPARE(s.app.top(), s.page);

    // The user tries again elsewhere, and that works.
    const QString good = s.file(QStringLiteral("again.") + s.answers->suffix);
    s.answers->files = {good};
    QVERIFY(pressAndFinish(s.app, s.page, keys));
    QCOMPARE(s.app.top(), s.page);
    QVERIFY(QFileInfo(good).size() > 0);
}

void TestReportExport::existingFile_isReplacedWhole()
{
    Session s;
    QVERIFY(s.open({QStringLiteral("short")}));
    const QString file = s.file(QStringLiteral("VOQ Report.md"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    s.answers->files = {file};
    const QDate before = QDate::currentDate();
    QVERIFY(pressAndFinish(s.app, s.page, kSaveMarkdown));
    const QString now = readAll(file);
    QVERIFY(now == ReportDocument::markdown({QStringLiteral("short")}, before) ||
            now == ReportDocument::markdown({QStringLiteral("short")}, QDate::currentDate()));
    // Nothing beside it: no temporary left over.
    QCOMPARE(QDir(s.out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("VOQ Report.md")});
}

void TestReportExport::done_saysSoInANoticeThatLeavesByItself_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::newRow("PDF") << kSavePdf << QStringLiteral("VOQ Report 2026-12-17.pdf")
                         << QStringLiteral("Saved VOQ Report 2026-12-17.pdf");
    QTest::newRow("Markdown") << kSaveMarkdown << QStringLiteral("notes for the team.md")
                              << QStringLiteral("Saved notes for the team.md");
    QTest::newRow("copy") << kCopy << QString() << QStringLiteral("Report copied to the clipboard");
}

void TestReportExport::done_saysSoInANoticeThatLeavesByItself()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    Session s;
    QVERIFY(s.open({QStringLiteral("A need")}));
    if (!fileName.isEmpty())
        s.answers->files = {s.file(fileName)};
    QVERIFY(pressAndFinish(s.app, s.page, keys));
    QVERIFY(!problemShown(s.app));
    ui::Notice *notice = s.app.navigator()->notice();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), text);
    // Below the title bar, over the page, in view.
    QVERIFY(s.app.window().rect().contains(geometryIn(notice, &s.app.window())));
    QVERIFY(geometryIn(notice, &s.app.window()).top() >= ui::PageFrame::kTitleBarHeight);
    // A screen reader hears it as an alert.
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(notice);
    QVERIFY(heard);
    QCOMPARE(heard->role(), QAccessible::AlertMessage);
    QCOMPARE(heard->text(QAccessible::Name), text);

    if (!fileName.isEmpty()) {
        // "Show in folder" opens the folder that holds the file.
        ui::TextRow *show = notice->actionButton();
        QVERIFY(show);
        QCOMPARE(show->text(), QStringLiteral("Show in folder"));
        QVERIFY(geometryIn(show, &s.app.window()).intersects(geometryIn(notice, &s.app.window())));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        AppFixture::click(show);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl::fromLocalFile(s.out.path())}));
        QVERIFY(!notice->isVisible());
        return;
    }
    QVERIFY(!notice->actionButton());
    // It goes by itself after a few seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), ui::Notice::kVisibleMs + 2000);
}

void TestReportExport::suggestedFolder_isDocumentsOrElseHome()
{
    Session s;
    QVERIFY(s.open({}));
    // A home of the test's own, whose folders are the usual ones: no user-dirs file names
    // others.
    const QString home = s.file(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", savedConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    qputenv("HOME", QFile::encodeName(home)); // put back by the session's data home
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(s.file(QStringLiteral("config"))));
    const QString today = ReportDocument::baseName(QDate::currentDate());

    // No documents folder: the home folder.
    QVERIFY(pressAndFinish(s.app, s.page, kSavePdf));
    QCOMPARE(s.answers->suggested, QDir(home).filePath(today + u".pdf"));
    // With one, that folder.
    QVERIFY(QDir(home).mkdir(QStringLiteral("Documents")));
    QVERIFY(pressAndFinish(s.app, s.page, kSaveMarkdown));
    QCOMPARE(s.answers->suggested, QDir(home).filePath(u"Documents/" + today + u".md"));

    // Printing names its job after the report, and with no printer to choose, where it prints to
    // is the file "Save as PDF…" offers.
    QString docName;
    QString printFile;
    s.answers->onPrinter = [&](const QPrinter &printer) {
        docName = printer.docName();
        printFile = printer.outputFileName();
    };
    QVERIFY(pressAndFinish(s.app, s.page, kPrint));
    QCOMPARE(docName, today);
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed: the print dialog offers it rather than a file");
    QCOMPARE(printFile, QDir(home).filePath(u"Documents/" + today + u".pdf"));
}

void TestReportExport::cancel_changesNothing()
{
    Session s;
    QVERIFY(s.open({QStringLiteral("notes")}));
    putOnClipboard(QStringLiteral("what was there"));
    // No answers: both save dialogs and the print dialog are cancelled.
    for (const QKeySequence &keys : {kSavePdf, kSaveMarkdown, kPrint})
        QVERIFY(pressAndFinish(s.app, s.page, keys));
    QCOMPARE(s.answers->fileQuestions, 2);
    QCOMPARE(s.answers->printQuestions, 1);
    QCOMPARE(s.app.top(), s.page);
    QVERIFY(s.outIsEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what was there"));
}

void TestReportExport::failedLoad_saysSoAndProducesNothing()
{
    Session s;
    QVERIFY(s.open({QStringLiteral("notes")}));
    // As after a restart with a damaged file: every load fails from now on.
    notes::PreferenceStore::resetForTesting();
    QVERIFY(s.home.writeStoreFile("not json"));
    s.answers->files = {s.file(QStringLiteral("report.pdf"))};
    s.answers->printToPdf = s.file(QStringLiteral("printed.pdf"));
    putOnClipboard(QStringLiteral("what was there"));

    for (const QKeySequence &keys : {kSavePdf, kSaveMarkdown, kPrint, kCopy}) {
        QVERIFY(pressAndFinish(s.app, s.page, keys));
        ui::AlertDialog *alert = problemShown(s.app);
        QVERIFY2(alert, qPrintable(keys.toString()));
        QCOMPARE(alert->titleLabel()->text(), QStringLiteral("The notes could not be read"));
        AppFixture::click(alert->actions().at(0));
        QCOMPARE(s.app.top(), s.page);
    }
    QCOMPARE(s.answers->fileQuestions, 0);
    QCOMPARE(s.answers->printQuestions, 0);
    QVERIFY(s.outIsEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what was there"));
}

void TestReportExport::systemSaveDialog_offersTheNameAndConfirmsReplacing()
{
    // The platform's own dialog, as a user meets it (Qt's widget dialog off any desktop), with
    // the user's answers typed into it once it is up.
    Session s;
    QVERIFY(s.open({}));
    const QString suggested = s.file(QStringLiteral("VOQ Report 2026-03-05.md"));
    const std::unique_ptr<ReportDialogs> dialogs = ReportDialogs::system();
    auto answer = [&](const QString &typed, bool accept) {
        QString checked;
        QTimer::singleShot(0, s.page, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            checked = dialog->windowTitle() + u'|' + QString::number(dialog->acceptMode()) + u'|' +
                      dialog->defaultSuffix() + u'|' + dialog->nameFilters().join(u';') + u'|' +
                      QString::number(dialog->testOption(QFileDialog::DontConfirmOverwrite)) +
                      u'|' + QDir(dialog->directory()).absolutePath() + u'|' +
                      dialog->selectedFiles().value(0);
            if (!typed.isEmpty())
                dialog->selectFile(typed);
            if (accept)
                static_cast<QDialog *>(dialog)->accept(); // what Save does
            else
                dialog->reject();
        });
        const QString chosen =
            dialogs->saveFileName(s.page, QStringLiteral("Save as Markdown"), suggested,
                                  QStringLiteral("Markdown (*.md)"), QStringLiteral("md"));
        return std::pair(checked, chosen);
    };

    const auto [offered, chosen] = answer({}, true);
    QCOMPARE(offered, QStringLiteral("Save as Markdown|%1|md|Markdown (*.md)|0|%2|%3")
                          .arg(int(QFileDialog::AcceptSave))
                          .arg(s.out.path(), suggested));
    QCOMPARE(chosen, suggested);
    // A name typed without its suffix gets it; a cancel gives nothing.
    QCOMPARE(answer(QStringLiteral("mine"), true).second, s.file(QStringLiteral("mine.md")));
    QCOMPARE(answer({}, false).second, QString());
}

void TestReportExport::project_everyFormNamesAuthorsAndLabelsAConflict()
{
    TeamProjectWindow team;
    QVERIFY(team.open());
    AppFixture &app = team.app;
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString when = notes::changedAtText(team.changedAt);
    const QString lastChanged = QStringLiteral("Last changed by ann, ") + when;
    const QString byAnn = QStringLiteral("Version by ann, ") + when;
    const QString byBob = QStringLiteral("Version by bob, ") + when;
    ReportScreen::start(app.home());
    auto *page = app.topAs<ReportScreen>();
    QVERIFY(page);
    auto *answers = new Answers;
    page->setDialogs(std::unique_ptr<ReportDialogs>(answers));

    // Markdown: who in italics under the title, each version under its label in bold.
    const QString markdown = out.filePath(QStringLiteral("report.md"));
    answers->files = {markdown};
    QVERIFY(pressAndFinish(app, page, kSaveMarkdown));
    const QString md = readAll(markdown);
    for (const QString &part :
         {QString(u"## Discover\n\n*" + lastChanged + u"*\n\nann's step\n"),
          QString(u"\n**" + byAnn + u"**\n\nann's\n"), QString(u"\n**" + byBob + u"**\n\nbob's\n")})
        QVERIFY2(md.contains(part), qPrintable(md));
    QVERIFY2(!md.contains(u"\u2014"), qPrintable(md));
    QCOMPARE(md.count(u"Last changed by"), 1);

    // The copied text and its HTML.
    QVERIFY(pressAndFinish(app, page, kCopy));
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    const QString text = copied->text();
    // The versions in the order the report takes them: the current one first.
    QString define = QStringLiteral("Define\n");
    const QList<notes::StepRevision> versions =
        ReportDocument::versionsOf(notes::Projects::instance()->openProject()->steps().at(1));
    QCOMPARE(versions.size(), 2);
    for (const notes::StepRevision &version : versions)
        define += (version == versions.first() ? QString() : QStringLiteral("\n")) +
                  ReportDocument::versionLabel(version) + u'\n' + version.text + u'\n';
    for (const QString &part : {QString(u"Discover\n" + lastChanged + u"\nann's step\n"), define,
                                QStringLiteral("Frame\nNo notes yet.\n")})
        QVERIFY2(text.contains(part), qPrintable(text));
    QTextDocument pasted;
    pasted.setHtml(copied->html());
    QVERIFY(pasted.toPlainText().contains(lastChanged));
    QVERIFY(pasted.toPlainText().contains(byBob));

    // The PDF: each line where it belongs, and no marker line.
    if (!hasPdfToText())
        QSKIP("pdftotext (Debian poppler-utils) is not installed: cannot read the PDF back");
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    answers->files = {pdf};
    QVERIFY(pressAndFinish(app, page, kSavePdf));
    QString error;
    const QStringList lines = textLines(pdfPages(pdf, &error));
    QVERIFY2(!lines.isEmpty(), qPrintable(error));
    auto at_ = [&](const QString &line) { return lines.indexOf(line); };
    QVERIFY2(at_(kTitles.at(0)) < at_(lastChanged) &&
                 at_(lastChanged) < at_(QStringLiteral("ann's step")),
             qPrintable(lines.join(u'\n')));
    for (const QString &label : {byAnn, byBob})
        QVERIFY2(at_(kTitles.at(1)) < at_(label) && at_(label) < at_(kTitles.at(2)),
                 qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.count(lastChanged), 1);
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(u"\u2014"), qPrintable(line));
}

VOQ_TEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
