// The report page, driven through the real window over a fresh preference store: its six
// sections before and after the notes arrive, notes shown as the plain text they are, long
// notes growing their boxes, failed loads, and notes saved between two visits; with a project,
// who last changed each step and a conflict's versions each under its label.
#include "support/AppFixture.h"
#include "support/Idle.h"
#include "support/TeamProject.h"
#include "support/TempDataHome.h"

#include "notes/DataManager.h"
#include "notes/PreferenceStore.h"
#include "notes/Projects.h"
#include "notes/SharedNotes.h"
#include "screens/MainScreen.h"
#include "screens/ReportDocument.h"
#include "screens/ReportScreen.h"
#include "ui/BorderBox.h"
#include "ui/GrowingTextEdit.h"
#include "ui/IconButton.h"
#include "ui/Notice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWheelEvent>

using notes::DataManager;
using screens::MainScreen;
using screens::ReportDocument;
using screens::ReportScreen;

namespace {

constexpr QRgb kPrimary = 0xFF0D47A1;
constexpr int kSectionMargin = 10;
constexpr int kBorder = 3;
constexpr int kPadding = 10;

const QStringList kTitles{QStringLiteral("Discover"),  QStringLiteral("Define"),
                          QStringLiteral("Frame"),     QStringLiteral("Ideate"),
                          QStringLiteral("Translate"), QStringLiteral("Implement")};
const QList<QRgb> kColors{0xFF4CAF50, 0xFF0D47A1, 0xFFFBC02D, 0xFF43A047, 0xFF2196F3, 0xFFF44336};

bool save(int step, const QString &notes)
{
    return finishes(DataManager::saveNotes(step, notes));
}

ui::GrowingTextEdit *notesView(const ReportScreen *page, int step)
{
    return page->findChild<ui::GrowingTextEdit *>(QStringLiteral("notes%1").arg(step));
}

// The text a step's box shows.
QString notesShown(const ReportScreen *page, int step)
{
    return notesView(page, step)->text();
}

QStringList shownNotes(const ReportScreen *page)
{
    QStringList notes;
    for (int step = 1; step <= 6; ++step)
        notes.append(notesShown(page, step));
    return notes;
}

// Opens the report and waits until the notes shown are `expected`.
ReportScreen *openReport(AppFixture &app, const QStringList &expected)
{
    ReportScreen::start(app.home());
    auto *page = app.topAs<ReportScreen>();
    if (page && !AppFixture::waitFor([&] { return shownNotes(page) == expected; }))
        qWarning() << "notes shown:" << shownNotes(page);
    return page;
}

const QStringList kEmpty(6);

} // namespace

class TestReportScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sections_showAtOnceAndFillWhenLoaded();
    void sections_geometryAndFrames();
    void longNotes_growTheirBoxAndScrollThePage();
    void box_isExactlyTextPaddingAndBorder();
    void markup_showsAsTyped_data();
    void markup_showsAsTyped();
    void notes_readOnlyWithoutCursorYetSelectableAndCopyable();
    void failedLoad_leavesBoxesEmptyAndNextPassRecovers();
    void laterFailedLoad_emptiesShownNotes();
    void everyLayoutPassAndVisit_loadsAfresh();
    void project_namesWhoChangedEachStepAndLabelsAConflict();
    void myNotes_nameNobody();
};

void TestReportScreen::sections_showAtOnceAndFillWhenLoaded()
{
    TempDataHome home;
    QVERIFY(home.isValid());
    AppFixture app({1280, 800});
    QVERIFY(save(2, QStringLiteral("Who is affected")));
    QVERIFY(save(5, QStringLiteral("Pilot in ward 3")));

    ReportScreen::start(app.home());
    // Nothing has run on the event loop yet: the load is still pending.
    auto *page = app.topAs<ReportScreen>();
    QVERIFY(page);
    QCOMPARE(app.navigator()->depth(), 2);
    QCOMPARE(app.topTitle(), QStringLiteral("VOQ Report"));
    QCOMPARE(page->titleLabel()->font().weight(), QFont::Bold);
    QCOMPARE(page->titleBarColor().rgba(), kPrimary);
    QCOMPARE(page->leading(), ui::PageFrame::Leading::Close);
    QCOMPARE(page->palette().color(QPalette::Window), QColor(Qt::white));

    auto checkSections = [&] {
        QCOMPARE(numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6).size(), 6);
        QCOMPARE(numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).size(), 6);
        for (int i = 0; i < 6; ++i) {
            QLabel *heading = numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6).at(i);
            QCOMPARE(heading->text(), kTitles.at(i));
            QVERIFY(heading->isVisible());
            QCOMPARE(heading->palette().color(QPalette::WindowText).rgba(), kColors.at(i));
            QCOMPARE(heading->font().pixelSize(), 22);
            QCOMPARE(heading->font().weight(), QFont::Bold);
            QVERIFY(heading->alignment() & Qt::AlignHCenter);
            ui::BorderBox *box =
                numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(i);
            QVERIFY(box->isVisible());
            QCOMPARE(box->borderColor().rgba(), kColors.at(i));
            QCOMPARE(box->borderWidth(), kBorder);
            QCOMPARE(box->radius(), 10.0);
            QCOMPARE(notesView(page, i + 1)->font().pixelSize(), 16);
        }
    };
    checkSections();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shownNotes(page), kEmpty);

    // Only the Define and Translate boxes take notes; nothing else about the page changes.
    const QList<QLabel *> headings = numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6);
    QVERIFY(AppFixture::waitFor([&] { return !notesShown(page, 2).isEmpty(); }));
    QCOMPARE(
        shownNotes(page),
        (QStringList{
            {}, QStringLiteral("Who is affected"), {}, {}, QStringLiteral("Pilot in ward 3"), {}}));
    QCOMPARE(numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6), headings);
    checkSections();
    QVERIFY(!app.navigator()->notice() || !app.navigator()->notice()->isVisible());
}

void TestReportScreen::sections_geometryAndFrames()
{
    TempDataHome home;
    AppFixture app({800, 1000});
    ReportScreen *page = openReport(app, kEmpty);
    QVERIFY(page);

    // Six empty sections fit: the page does not scroll, the sections are 10 from its edges
    // and 20 apart, each heading right above its box.
    QWidget *viewport = part<QScrollArea>(page, QStringLiteral("reportScroll"))->viewport();
    QCOMPARE(
        part<QScrollArea>(page, QStringLiteral("reportScroll"))->verticalScrollBar()->maximum(), 0);
    QCOMPARE(geometryIn(viewport, page->body()), page->body()->rect());
    const QImage shot = page->grab().toImage();
    int expectedTop = kSectionMargin;
    for (int i = 0; i < 6; ++i) {
        const QRect heading =
            geometryIn(numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6).at(i), viewport);
        const QRect box = geometryIn(
            numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(i), viewport);
        QCOMPARE(heading.top(), expectedTop);
        QCOMPARE(heading.left(), kSectionMargin);
        QCOMPARE(heading.width(), viewport->width() - 2 * kSectionMargin);
        QCOMPARE(box.top(), heading.bottom() + 1);
        QCOMPARE(box.left(), kSectionMargin);
        QCOMPARE(box.width(), viewport->width() - 2 * kSectionMargin);
        expectedTop = box.bottom() + 1 + 2 * kSectionMargin;

        // The notes' text sits inside the border and its padding (the view's viewport, which
        // reaches one spare pixel below the last line).
        const QRect notes =
            geometryIn(notesView(page, i + 1)->viewport(),
                       numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(i))
                .adjusted(0, 0, 0, -1);
        QCOMPARE(notes.left(), kBorder + kPadding);
        QCOMPARE(notes.top(), kBorder + kPadding);
        QCOMPARE(numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(i)->width() - 1 -
                     notes.right(),
                 kBorder + kPadding);
        QCOMPARE(numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(i)->height() -
                     1 - notes.bottom(),
                 kBorder + kPadding);

        // As painted: a 3-px line in the step colour, rounded corners, no fill.
        const QRect onPage =
            geometryIn(numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(i), page);
        const int midX = onPage.center().x();
        const int midY = onPage.center().y();
        for (int d = 0; d < kBorder; ++d) {
            QCOMPARE(shot.pixel(midX, onPage.top() + d), kColors.at(i));
            QCOMPARE(shot.pixel(midX, onPage.bottom() - d), kColors.at(i));
            QCOMPARE(shot.pixel(onPage.left() + d, midY), kColors.at(i));
            QCOMPARE(shot.pixel(onPage.right() - d, midY), kColors.at(i));
        }
        QCOMPARE(shot.pixel(midX, onPage.top() + kBorder + 1), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(onPage.left() + kBorder + 1, midY), qRgb(255, 255, 255));
        // Outside a radius-10 curve: the very corner stays page white.
        QCOMPARE(shot.pixel(onPage.topLeft()), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(onPage.bottomRight()), qRgb(255, 255, 255));
    }
}

void TestReportScreen::longNotes_growTheirBoxAndScrollThePage()
{
    TempDataHome home;
    AppFixture app({800, 600});
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    const QString many = lines.join(u'\n');
    QString paragraph;
    for (int i = 0; i < 80; ++i)
        paragraph += QStringLiteral("wrapping words ");
    paragraph = paragraph.trimmed();
    QVERIFY(save(3, many));
    QVERIFY(save(6, paragraph));

    ReportScreen *page = openReport(app, QStringList{{}, {}, many, {}, {}, paragraph});
    QVERIFY(page);
    QCOMPARE(notesShown(page, 3), many);

    QScrollBar *scroll =
        part<QScrollArea>(page, QStringLiteral("reportScroll"))->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    const QFontMetrics fm(notesView(page, 3)->font());
    QVERIFY(numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(2)->height() >=
            60 * fm.height());

    // Nothing is cut off: each view shows all of its text without scrolling itself, its last
    // line inside it, and the long paragraph wraps within its box.
    for (int step : {3, 6}) {
        ui::GrowingTextEdit *notes = notesView(page, step);
        QCOMPARE(notes->verticalScrollBar()->maximum(), 0);
        QTextCursor end(notes->document());
        end.movePosition(QTextCursor::End);
        const QRect last = notes->cursorRect(end);
        QVERIFY2(notes->viewport()->rect().contains(last), qPrintable(QString::number(step)));
        QVERIFY(
            geometryIn(notes,
                       numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(step - 1))
                .bottom() <
            numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(step - 1)->height() -
                kBorder);
    }
    QVERIFY(notesView(page, 6)->document()->firstBlock().layout()->lineCount() > 1);

    // A box of notes leaves the wheel to the page around it: it does not take the event, which
    // Qt then hands to the page (tst_realwheel turns a real wheel over a box).
    ui::GrowingTextEdit *tall = notesView(page, 3);
    QWheelEvent wheel(tall->viewport()->rect().center(),
                      tall->viewport()->mapToGlobal(tall->viewport()->rect().center()), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(tall->viewport(), &wheel);
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(tall->verticalScrollBar()->value(), 0);
    AppFixture::wheelToEnd(part<QScrollArea>(page, QStringLiteral("reportScroll"))->viewport(),
                           scroll);
    QCOMPARE(scroll->value(), scroll->maximum());

    // Scrolled to the end, the last section ends 10 above the end of the page.
    QWidget *viewport = part<QScrollArea>(page, QStringLiteral("reportScroll"))->viewport();
    const QRect lastBox =
        geometryIn(numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(5), viewport);
    QVERIFY(viewport->rect().contains(lastBox));
    QVERIFY(viewport->height() - 1 - lastBox.bottom() >= kSectionMargin);
}

void TestReportScreen::box_isExactlyTextPaddingAndBorder()
{
    // The views are read-only: no room is kept for the underline an input would show.
    TempDataHome home;
    AppFixture app({720, 1280});
    QVERIFY(save(2, QStringLiteral("one\ntwo\nthree")));
    ReportScreen *page =
        openReport(app, QStringList{{}, QStringLiteral("one\ntwo\nthree"), {}, {}, {}, {}});
    QVERIFY(page);
    for (int step : {1, 2}) {
        ui::GrowingTextEdit *notes = notesView(page, step);
        const int lines = step == 1 ? 1 : 3;
        const qreal line = notes->document()->firstBlock().layout()->lineAt(0).height();
        QCOMPARE(
            numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(step - 1)->height(),
            qCeil(lines * line) + 2 * kPadding + 2 * kBorder);
        QCOMPARE(notes->verticalScrollBar()->maximum(), 0);
    }
}

void TestReportScreen::markup_showsAsTyped_data()
{
    QTest::addColumn<QString>("notes");
    QTest::newRow("bold tag") << QStringLiteral("<b>x</b>");
    QTest::newRow("image tag") << QStringLiteral("<img src=x>");
    QTest::newRow("entity") << QStringLiteral("&amp; &lt;");
    QTest::newRow("tags over lines") << QStringLiteral("<p>one\n<i>two</i></p>");
    QTest::newRow("non-breaking space") << QStringLiteral("a\u00A0b  c");
}

void TestReportScreen::markup_showsAsTyped()
{
    QFETCH(QString, notes);
    TempDataHome home;
    AppFixture app({1280, 800});
    QVERIFY(save(1, notes));
    ReportScreen *page = openReport(app, QStringList{notes, {}, {}, {}, {}, {}});
    QVERIFY(page);
    QCOMPARE(notesShown(page, 1), notes);

    // What is painted is those characters, in one plain format: no bold run, no picture.
    QTextDocument *doc = notesView(page, 1)->document();
    QCOMPARE(doc->blockCount(), int(notes.count(u'\n')) + 1);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QVERIFY(!format.isImageFormat());
            QVERIFY(format.fontWeight() != QFont::Bold);
            QVERIFY(!format.fontItalic());
        }
    }
}

void TestReportScreen::notes_readOnlyWithoutCursorYetSelectableAndCopyable()
{
    // A cursor that does not blink is drawn all the time it is shown: what the picture holds
    // does not depend on the moment it was taken.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
    const auto restore = qScopeGuard([&] { hints->setCursorFlashTime(flashTime); });
    TempDataHome home;
    AppFixture app({1280, 800});
    const QString text = QStringLiteral("select me please");
    QVERIFY(save(3, text));
    ReportScreen *page = openReport(app, QStringList{{}, {}, text, {}, {}, {}});
    QVERIFY(page);
    ui::GrowingTextEdit *notes = notesView(page, 3);
    QWidget *viewport = notes->viewport();

    // A click after the end of the text: the box takes the focus, and nothing stands where a
    // cursor would, at the end of the text, in its colour.
    QTextCursor end(notes->document());
    end.movePosition(QTextCursor::End);
    const QRect atEnd = notes->cursorRect(end);
    // The text's own last letter may reach into that place (it does in some fonts): only ink
    // that the focus brought counts.
    AppFixture::settle();
    const QImage before = viewport->grab().toImage();
    AppFixture::click(viewport, atEnd.center() + QPoint(40, 0));
    QTRY_VERIFY(notes->hasFocus());
    QCOMPARE(notes->textCursor().position(), int(text.size()));
    AppFixture::settle();
    const QImage shot = viewport->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    int inked = 0;
    for (int x = atEnd.left() - 1; x <= atEnd.right() + 2; ++x) {
        for (int y = atEnd.top(); y <= atEnd.bottom(); ++y) {
            const QPoint at = QPoint(x, y) * dpr;
            if (shot.pixelColor(at).lightness() < 160 && before.pixelColor(at).lightness() >= 160)
                ++inked;
        }
    }
    QCOMPARE(inked, 0);

    // The mouse selects a word, the keyboard the rest of the line; Ctrl+C copies either.
    QTextCursor word(notes->document());
    word.setPosition(text.indexOf(u"please") + 2);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, notes->cursorRect(word).center());
    QTRY_COMPARE(notes->textCursor().selectedText(), QStringLiteral("please"));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(notes, QKeySequence::Copy);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("please"));
    QTest::keyClick(notes, Qt::Key_Home);
    QTest::keyClick(notes, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(notes->textCursor().selectedText(), text);
    QTest::keySequence(notes, QKeySequence::Copy);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), text);

    // And nothing typed changes the notes.
    QTest::keyClicks(notes, QStringLiteral("typed"));
    QTest::keyClick(notes, Qt::Key_Backspace);
    QCOMPARE(notes->text(), text);
}

void TestReportScreen::failedLoad_leavesBoxesEmptyAndNextPassRecovers()
{
    TempDataHome home;
    // A file the store cannot read: every opening fails until it is mended.
    QVERIFY(home.writeStoreFile("{\"voq.STEP_1\": \"half"));
    AppFixture app({1280, 800});

    ReportScreen::start(app.home());
    QPointer<ReportScreen> page = app.topAs<ReportScreen>();
    QVERIFY(page);
    QVERIFY(support::runUntilIdle());
    QCOMPARE(shownNotes(page), kEmpty);
    QCOMPARE(numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6).size(), 6);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6).at(i)->isVisible());
        QVERIFY(numberedParts<ui::BorderBox>(page, QStringLiteral("box%1"), 6).at(i)->isVisible());
    }
    QVERIFY(!app.navigator()->notice() || !app.navigator()->notice()->isVisible());
    QCOMPARE(app.top(), page.data());

    // The failure was not remembered: the next layout pass opens the mended file.
    QVERIFY(home.writeStoreFile("{\"voq.STEP_4\": \"Ideas\"}"));
    app.resize({1000, 800});
    QVERIFY(AppFixture::waitFor([&] { return notesShown(page, 4) == u"Ideas"; }));
    QCOMPARE(shownNotes(page), (QStringList{{}, {}, {}, QStringLiteral("Ideas"), {}, {}}));

    // And the page closes as usual.
    AppFixture::click(page->leadingButton());
    QCOMPARE(app.top(), app.home());
}

void TestReportScreen::laterFailedLoad_emptiesShownNotes()
{
    TempDataHome home;
    AppFixture app({1280, 800});
    QVERIFY(save(1, QStringLiteral("first")));
    ReportScreen *page = openReport(app, QStringList{QStringLiteral("first"), {}, {}, {}, {}, {}});
    QVERIFY(page);
    QCOMPARE(notesShown(page, 1), u"first");

    // As after a restart with a damaged file: the next load fails, and the boxes empty.
    notes::PreferenceStore::resetForTesting();
    QVERIFY(home.writeStoreFile("not json"));
    app.resize({1000, 800});
    QVERIFY(support::runUntilIdle());
    QCOMPARE(shownNotes(page), kEmpty);
    QCOMPARE(numberedParts<QLabel>(page, QStringLiteral("heading%1"), 6).size(), 6);
}

void TestReportScreen::everyLayoutPassAndVisit_loadsAfresh()
{
    TempDataHome home;
    AppFixture app({1280, 800});
    QVERIFY(save(4, QStringLiteral("old ideas")));
    QPointer<ReportScreen> page =
        openReport(app, QStringList{{}, {}, {}, QStringLiteral("old ideas"), {}, {}});
    QVERIFY(page);
    QCOMPARE(notesShown(page, 4), u"old ideas");

    // A resize lays the page out again: the new load replaces the notes once it completes,
    // and until then the last ones stay in place.
    QVERIFY(save(4, QStringLiteral("newer ideas")));
    app.window().resize(1100, 800);
    QCOMPARE(notesShown(page, 4), u"old ideas");
    QVERIFY(AppFixture::waitFor([&] { return notesShown(page, 4) == u"newer ideas"; }));

    // Closed, edited, opened again: a new page with the edited text.
    AppFixture::click(page->leadingButton());
    QCOMPARE(app.top(), app.home());
    QVERIFY(save(4, QStringLiteral("edited ideas")));
    QVERIFY(save(1, QStringLiteral("found a need")));
    ReportScreen *again = openReport(
        app, QStringList{
                 QStringLiteral("found a need"), {}, {}, QStringLiteral("edited ideas"), {}, {}});
    QVERIFY(again);
    QCOMPARE(shownNotes(again),
             (QStringList{
                 QStringLiteral("found a need"), {}, {}, QStringLiteral("edited ideas"), {}, {}}));
    QCOMPARE(app.navigator()->depth(), 2);
}

void TestReportScreen::project_namesWhoChangedEachStepAndLabelsAConflict()
{
    TeamProjectWindow team;
    QVERIFY(team.open());
    ReportScreen::start(team.app.home());
    auto *page = team.app.topAs<ReportScreen>();
    QVERIFY(page);
    const QString when = notes::changedAtText(team.changedAt);
    QList<QLabel *> bylines = numberedParts<QLabel>(page, QStringLiteral("byline%1"), 6);
    QCOMPARE(bylines.size(), 6);

    // Under the title and above the notes, who last changed the step and when.
    QTRY_COMPARE(notesShown(page, 1), QStringLiteral("ann's step"));
    QTRY_VERIFY(bylines.at(0)->isVisible());
    QCOMPARE(bylines.at(0)->text(), QStringLiteral("Last changed by ann, ") + when);
    QCOMPARE(bylines.at(0)->textFormat(), Qt::PlainText);
    const auto *heading = part<QLabel>(page, QStringLiteral("heading1"));
    const auto *box = part<ui::BorderBox>(page, QStringLiteral("box1"));
    QVERIFY(heading->geometry().bottom() < bylines.at(0)->geometry().top());
    QVERIFY(bylines.at(0)->geometry().bottom() < box->geometry().top());

    // A step in conflict: each version under its label, in bold, and no marker lines.
    const QList<notes::StepRevision> versions =
        ReportDocument::versionsOf(notes::Projects::instance()->openProject()->steps().at(1));
    QCOMPARE(versions.size(), 2);
    QStringList expected;
    for (const notes::StepRevision &version : versions)
        expected.append(ReportDocument::versionLabel(version) + u'\n' + version.text);
    QTRY_COMPARE(notesShown(page, 2), expected.join(QStringLiteral("\n\n")));
    QVERIFY(notesShown(page, 2).contains(QStringLiteral("Version by bob, ") + when));
    QVERIFY(!notesShown(page, 2).contains(u"\u2014"));
    const QTextBlock label = notesView(page, 2)->document()->firstBlock();
    QVERIFY(label.begin().fragment().charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(label.next().begin().fragment().charFormat().fontWeight() < QFont::Bold);
    QVERIFY(!bylines.at(1)->isVisible());

    // A step never written names nobody.
    QCOMPARE(notesShown(page, 3), QString());
    QVERIFY(!bylines.at(2)->isVisible());

    // The conflict settled elsewhere: its one text, and who settled it.
    QVERIFY(sharedproject::saveElsewhere(team.path, 2, QStringLiteral("cy"),
                                         QStringLiteral("settled")));
    notes::Projects::instance()->openProject()->checkForChanges();
    QTRY_COMPARE(notesShown(page, 2), QStringLiteral("settled"));
    QTRY_VERIFY(bylines.at(1)->isVisible());
    QVERIFY(bylines.at(1)->text().startsWith(QStringLiteral("Last changed by cy, ")));
}

void TestReportScreen::myNotes_nameNobody()
{
    TempDataHome home;
    QVERIFY(home.isValid());
    AppFixture app({1280, 800});
    QVERIFY(save(1, QStringLiteral("mine")));
    ReportScreen *page = openReport(app, {QStringLiteral("mine"), {}, {}, {}, {}, {}});
    QVERIFY(page);
    for (QLabel *byline : numberedParts<QLabel>(page, QStringLiteral("byline%1"), 6))
        QVERIFY(byline && !byline->isVisible());
}

VOQ_TEST_MAIN(TestReportScreen)
#include "tst_reportscreen.moc"
