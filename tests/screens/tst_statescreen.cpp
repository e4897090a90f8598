// The state pages, driven through the real window: what each state shows, where its card and
// buttons sit for a window size, the "padding: " line of every layout pass, and the step pages
// its buttons open.
#include "support/AppFixture.h"
#include "support/StreamCapture.h"

#include "content/ContentsManager.h"
#include "screens/MainScreen.h"
#include "screens/StateScreen.h"
#include "screens/StepScreen.h"
#include "ui/Card.h"
#include "ui/HtmlView.h"
#include "ui/IconButton.h"
#include "ui/ImageView.h"
#include "ui/RaisedButton.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

#include <cstdio>

using screens::MainScreen;
using screens::StateScreen;
using screens::StepScreen;

namespace {

// The page's three step buttons, in step order.
QList<ui::RaisedButton *> stepButtons(const StateScreen *page)
{
    // The buttons are looked up by object name, "stepButton_" followed by the step's title; steps
    // are numbered from 1, so a step's title sits at index step - 1. State 1 starts at
    // firstStepOf(1) and every other state at firstStepOf(2), so state 3 gets the same buttons as
    // state 2 (steps 4 to 6 in the step test's table).
    QList<ui::RaisedButton *> buttons;
    // Any state but the current one shows the desired state.
    const int first = content::firstStepOf(page->state() == 1 ? 1 : 2);
    for (int step = first; step < first + content::kStepsPerState; ++step)
        buttons.append(part<ui::RaisedButton>(
            page, u"stepButton_" + content::steps_titles.at(step - 1).toString()));
    return buttons;
}

// The title bar and the description card are both compared against this colour through rgba(), so
// the alpha byte must match as well.
constexpr QRgb kPrimary = 0xFF0D47A1;
// The gap between each arrow picture and its side of the body.
constexpr int kArrowInset = 10;
// The space between the card and the first button, and between neighbouring buttons. In a row it
// also trails the last button inside the group; in a column it is the space left under the last
// button.
constexpr int kGap = 30;
// The space between a row of buttons and the bottom of the body.
constexpr int kRowBottom = 20;
// The fixed width of each button, and of the whole group, when the buttons stand in a column.
constexpr int kColumnWidth = 160;

// The "padding: " lines among what was printed, in order.
QStringList paddingLines(const QByteArray &printed)
{
    // The output is split on '\n' only, and any line that does not begin with "padding" is
    // dropped, so other output printed during a layout pass does not affect the comparison. A
    // trailing empty piece is dropped as well.
    QStringList lines;
    for (const QString &line : QString::fromUtf8(printed).split(u'\n')) {
        if (line.startsWith(u"padding"))
            lines.append(line);
    }
    return lines;
}

// start() opens the page from the home page. settle() lets the queued events and layout run before
// the top page is read. The result is null if the top page is not a StateScreen, and callers
// QVERIFY it.
StateScreen *openState(AppFixture &app, int state)
{
    StateScreen::start(app.home(), state);
    AppFixture::settle();
    return app.topAs<StateScreen>();
}

// The centre of a rectangle, doubled, so odd widths compare exactly.
int doubleCentreX(const QRect &r)
{
    // Twice the centre is 2x + w. For example, x = 10 and w = 101 give 121, which is 2 × 60.5.
    // Doubling the centre lets it be compared with body->width(), which is twice the body's own
    // centre, without rounding.
    return 2 * r.x() + r.width();
}

} // namespace

class TestStateScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void page_showsItsState_data();
    void page_showsItsState();
    void stepButtons_openTheirPagesOverIt_data();
    void stepButtons_openTheirPagesOverIt();

    void padding_isShortestRoundTripWithAFraction_data();
    void padding_isShortestRoundTripWithAFraction();
    void layoutPass_printsThePadding_data();
    void layoutPass_printsThePadding();
    void resize_printsOneMoreLine();

    void card_isInsetFromTheBody_data();
    void card_isInsetFromTheBody();
    void buttons_arrangeByWindowShape_data();
    void buttons_arrangeByWindowShape();
    void longText_scrollsInsideTheCard();
};

// Each row gives the text the page shows and the colours of its three buttons in step order.
// "kind" chooses the arrow pictures.
void TestStateScreen::page_showsItsState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<QRgb>>("colors");

    const QStringList current{QStringLiteral("Discover"), QStringLiteral("Define"),
                              QStringLiteral("Frame")};
    const QStringList desired{QStringLiteral("Ideate"), QStringLiteral("Translate"),
                              QStringLiteral("Implement")};
    // These are the title bar colours that the step test expects for steps 1 to 6, in the same
    // order.
    const QList<QRgb> currentColors{0xFF4CAF50, 0xFF0D47A1, 0xFFFBC02D};
    const QList<QRgb> desiredColors{0xFF43A047, 0xFF2196F3, 0xFFF44336};
    QTest::newRow("1 current") << 1 << QStringLiteral("Current State") << QStringLiteral("current")
                               << QStringLiteral("Understand (Current State):") << current
                               << currentColors;
    QTest::newRow("2 desired") << 2 << QStringLiteral("Desired State") << QStringLiteral("desired")
                               << QStringLiteral("Act (Desired State):") << desired
                               << desiredColors;
    // Only 1 is tested for: every other index is the desired state.
    QTest::newRow("3 desired") << 3 << QStringLiteral("Desired State") << QStringLiteral("desired")
                               << QStringLiteral("Act (Desired State):") << desired
                               << desiredColors;
}

void TestStateScreen::page_showsItsState()
{
    QFETCH(int, state);
    QFETCH(QString, title);
    QFETCH(QString, kind);
    QFETCH(QString, heading);
    QFETCH(QStringList, labels);
    QFETCH(QList<QRgb>, colors);

    // Depth 2 means the home page with this state page on top of it.
    AppFixture app({1280, 720});
    StateScreen *page = openState(app, state);
    QVERIFY(page);
    QCOMPARE(app.navigator()->depth(), 2);
    QCOMPARE(app.topTitle(), title);
    QCOMPARE(page->titleBarColor().rgba(), kPrimary);
    QCOMPARE(page->titleLabel()->font().weight(), QFont::Bold);
    QCOMPARE(page->leading(), ui::PageFrame::Leading::Close);
    QVERIFY(page->leadingButton()->isVisible());

    // The kind is spliced into the resource path, so "current" gives
    // ":/assets/images/icon_current_start_arrow.png". A non-empty natural size shows that the
    // picture actually loaded.
    QCOMPARE(part<ui::ImageView>(page, QStringLiteral("startArrow"))->path(),
             u":/assets/images/icon_" + kind + u"_start_arrow.png");
    QCOMPARE(part<ui::ImageView>(page, QStringLiteral("endArrow"))->path(),
             u":/assets/images/icon_" + kind + u"_end_arrow.png");
    QVERIFY(!part<ui::ImageView>(page, QStringLiteral("startArrow"))->naturalSize().isEmpty());
    QVERIFY(!part<ui::ImageView>(page, QStringLiteral("endArrow"))->naturalSize().isEmpty());

    // The description: white on the primary blue, opening with its bold heading.
    QCOMPARE(part<ui::Card>(page, QStringLiteral("stateCard"))->background().rgba(), kPrimary);
    QCOMPARE(part<ui::Card>(page, QStringLiteral("stateCard"))->radius(), 10.0);
    QCOMPARE(part<ui::Card>(page, QStringLiteral("stateCard"))->elevation(), 5.0);
    QVERIFY(
        part<ui::HtmlView>(page, QStringLiteral("stateText"))->toPlainText().startsWith(heading));
    QCOMPARE(part<ui::HtmlView>(page, QStringLiteral("stateText"))->palette().color(QPalette::Text),
             QColor(Qt::white));
    // charFormat() reports the format of the character just before the cursor, so moving one
    // character forward makes it report the text's first character.
    QTextCursor start(part<ui::HtmlView>(page, QStringLiteral("stateText"))->document());
    start.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(start.charFormat().fontWeight(), int(QFont::Bold));

    // Labels and colours are matched by position, so the buttons must come back in step order.
    const QList<ui::RaisedButton *> buttons = stepButtons(page);
    QCOMPARE(buttons.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(buttons.at(i)->text(), labels.at(i));
        QCOMPARE(buttons.at(i)->background().rgba(), colors.at(i));
        QCOMPARE(buttons.at(i)->font().pixelSize(), 22);
        QCOMPARE(buttons.at(i)->labelInsets(), QMargins(0, 15, 0, 15));
        QVERIFY(buttons.at(i)->isVisible());
        QVERIFY(buttons.at(i)->isEnabled());
    }
}

// firstStep is the step that the first button opens: 1 for the current state and 4 for any other
// state.
void TestStateScreen::stepButtons_openTheirPagesOverIt_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("firstStep");
    QTest::newRow("1 current") << 1 << 1;
    QTest::newRow("2 desired") << 2 << 4;
    QTest::newRow("3 desired") << 3 << 4;
}

void TestStateScreen::stepButtons_openTheirPagesOverIt()
{
    QFETCH(int, state);
    QFETCH(int, firstStep);

    // Short enough for the description to scroll, so "unchanged" includes its scroll position.
    AppFixture app({800, 450});
    // A QPointer becomes null if the page is deleted, so the later QVERIFY(page) catches a state
    // page that was destroyed under the step page.
    QPointer<StateScreen> page = openState(app, state);
    QVERIFY(page);
    QScrollBar *scroll = part<ui::HtmlView>(page, QStringLiteral("stateText"))->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // Halfway is a position that a reset to the top, or a jump to the end, would both change.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();

    for (int i = 0; i < 3; ++i) {
        // The buttons are looked up again on each pass rather than kept from before the page
        // changed.
        AppFixture::click(stepButtons(page).at(i));
        auto *stepPage = app.topAs<StepScreen>();
        QVERIFY2(stepPage, qPrintable(stepButtons(page).at(i)->text()));
        // The three buttons open consecutive steps, starting from firstStep.
        QCOMPARE(stepPage->step(), firstStep + i);
        QCOMPARE(app.topTitle(), stepButtons(page).at(i)->text());
        // The step page is stacked over the state page instead of replacing it: depth 3 is home,
        // state, step, and the state page is still in layer 1.
        QCOMPARE(app.navigator()->depth(), 3);
        QCOMPARE(app.navigator()->layerAt(1), page.data());

        // The step page's leading control pops only that page.
        AppFixture::click(stepPage->leadingButton());
        QVERIFY(page);
        QCOMPARE(app.navigator()->depth(), 2);
        QCOMPARE(app.top(), page.data());
        QVERIFY(page->isVisible());
        // The kept scroll position shows that the state page was neither rebuilt nor scrolled back
        // while it was covered.
        QCOMPARE(scroll->value(), scrolled);
    }

    // And the state page's own close control returns to the home page.
    AppFixture::click(page->leadingButton());
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(app.top(), app.home());
}

// Whole values keep a ".0", other values use the shortest digits that read back to the same
// double, so 0.1 + 0.2 needs 17 significant digits. No exponent form is used.
void TestStateScreen::padding_isShortestRoundTripWithAFraction_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 72.0 << QStringLiteral("72.0");
    QTest::newRow("tenths") << 76.8 << QStringLiteral("76.8");
    QTest::newRow("shortest round trip") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
    QTest::newRow("three digits") << 128.0 << QStringLiteral("128.0");
    QTest::newRow("odd whole") << 39.0 << QStringLiteral("39.0");
    QTest::newRow("a third") << 33.3 << QStringLiteral("33.3");
    // Where an exponent would be the shorter form, the number is still written out in full.
    QTest::newRow("round hundred thousand") << 100000.0 << QStringLiteral("100000.0");
}

void TestStateScreen::padding_isShortestRoundTripWithAFraction()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The second check proves the round trip: the expected text parses back to exactly the value
    // it was made from.
    QCOMPARE(StateScreen::formatPadding(value), text);
    QCOMPARE(text.toDouble(), value);
}

// The padding is a tenth of the window height: 720 gives 72.0 and 555 gives 55.5.
void TestStateScreen::layoutPass_printsThePadding_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("line");
    QTest::newRow("720") << 720 << QStringLiteral("padding: 72.0");
    QTest::newRow("768") << 768 << QStringLiteral("padding: 76.8");
    QTest::newRow("1000") << 1000 << QStringLiteral("padding: 100.0");
    QTest::newRow("555") << 555 << QStringLiteral("padding: 55.5");
}

void TestStateScreen::layoutPass_printsThePadding()
{
    QFETCH(int, height);
    QFETCH(QString, line);

    AppFixture app({1280, height});
    // The padding is derived from this height, so the fixture must really give the window this
    // height.
    QCOMPARE(app.window().height(), height);
    QStringList lines;
    {
        // Only the opening of the page is captured, inside this scope. Exactly one line is
        // expected, so a second layout pass during the opening would fail the comparison.
        StreamCapture capture(stdout);
        StateScreen::start(app.home(), 1);
        AppFixture::settle();
        lines = paddingLines(capture.take());
    }
    QVERIFY(app.topAs<StateScreen>());
    QCOMPARE(lines, QStringList{line});
}

void TestStateScreen::resize_printsOneMoreLine()
{
    // The page is opened before the capture starts, so its own 72.0 line is not counted.
    AppFixture app({1280, 720});
    QVERIFY(openState(app, 2));
    QStringList lines;
    {
        StreamCapture capture(stdout);
        app.resize({1280, 768});
        app.resize({768, 1280}); // turned to portrait
        app.resize({700, 1280}); // narrower only: laid out again all the same
        app.resize({555, 555});
        lines = paddingLines(capture.take());
    }
    // There is one line per resize, derived from the height: 768 gives 76.8, 1280 gives 128.0, and
    // 555 gives 55.5. 128.0 appears twice because the width-only change still lays the page out
    // again.
    QCOMPARE(lines,
             (QStringList{QStringLiteral("padding: 76.8"), QStringLiteral("padding: 128.0"),
                          QStringLiteral("padding: 128.0"), QStringLiteral("padding: 55.5")}));
}

void TestStateScreen::card_isInsetFromTheBody_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x720 landscape") << QSize(1280, 720);
    QTest::newRow("1024x768 landscape") << QSize(1024, 768);
    QTest::newRow("800x1000 portrait") << QSize(800, 1000);
}

void TestStateScreen::card_isInsetFromTheBody()
{
    QFETCH(QSize, size);

    // Opened at another size first, so the insets are shown to follow a resize at once.
    AppFixture app({500, 400});
    StateScreen *page = openState(app, 1);
    QVERIFY(page);
    app.resize(size);

    // The window height, not the body height, sets p: 1280×720 gives 72.0.
    const double p = size.height() / 10.0;
    QWidget *body = page->body();
    // The body starts directly below the title bar.
    QCOMPARE(geometryIn(body, page).top(), page->titleBar()->height());

    // p from the body's left, top and right: the title bar is not part of the inset.
    const QRect card = geometryIn(part<ui::Card>(page, QStringLiteral("stateCard")), body);
    // Pixel edges are whole numbers while p can be fractional; 768/10 = 76.8, so an edge at 76 or
    // at 77 passes.
    QVERIFY2(qAbs(card.left() - p) < 1, qPrintable(QString::number(card.left())));
    QVERIFY2(qAbs(card.top() - p) < 1, qPrintable(QString::number(card.top())));
    // QRect::right() is left + width - 1, so the gap on the right is body width - 1 - right.
    QVERIFY2(qAbs(body->width() - 1 - card.right() - p) < 1,
             qPrintable(QString::number(card.right())));
    QVERIFY(card.height() > 0);

    // The arrow pieces stand 10 from the body's sides, as high as the body, as wide as their
    // pictures' proportions make them at that height.
    const QRect start = geometryIn(part<ui::ImageView>(page, QStringLiteral("startArrow")), body);
    const QRect end = geometryIn(part<ui::ImageView>(page, QStringLiteral("endArrow")), body);
    QCOMPARE(start.left(), kArrowInset);
    QCOMPARE(body->width() - 1 - end.right(), kArrowInset);
    for (const auto &[arrow, rect] :
         {std::pair{part<ui::ImageView>(page, QStringLiteral("startArrow")), start},
          {part<ui::ImageView>(page, QStringLiteral("endArrow")), end}}) {
        QCOMPARE(rect.top(), 0);
        QCOMPARE(rect.height(), body->height());
        const QSize natural = arrow->naturalSize();
        // The expected width keeps the picture's proportions at the body's height. A 100×400
        // picture in a 600-high body should be 150 wide.
        const double width = double(body->height()) * natural.width() / natural.height();
        QVERIFY2(qAbs(rect.width() - width) <= 1, qPrintable(arrow->objectName()));
    }
    // Where the card and an arrow overlap, the card is the one on top.
    const QPoint overlap(card.left() + 2, card.center().y());
    QVERIFY(start.contains(overlap));
    QWidget *hit = body->childAt(overlap);
    // The hit may be a widget inside the card, such as its text view, so any descendant of the
    // card also counts.
    QVERIFY(hit == part<ui::Card>(page, QStringLiteral("stateCard")) ||
            part<ui::Card>(page, QStringLiteral("stateCard"))->isAncestorOf(hit));
}

// The buttons form a row only when the window is wider than it is high: 721×720 gives a row,
// 720×720 a column. Each "before" size is in the opposite arrangement.
void TestStateScreen::buttons_arrangeByWindowShape_data()
{
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("row");
    QTest::newRow("square is a column") << QSize(900, 720) << QSize(720, 720) << false;
    QTest::newRow("one wider is a row") << QSize(720, 720) << QSize(721, 720) << true;
    QTest::newRow("portrait is a column") << QSize(1280, 720) << QSize(720, 1000) << false;
    QTest::newRow("landscape is a row") << QSize(600, 900) << QSize(1280, 720) << true;
}

void TestStateScreen::buttons_arrangeByWindowShape()
{
    QFETCH(QSize, before);
    QFETCH(QSize, size);
    QFETCH(bool, row);

    // Every case starts in the other arrangement, so it also shows the switch on a resize.
    AppFixture app(before);
    StateScreen *page = openState(app, 2);
    QVERIFY(page);
    app.resize(size);
    QCOMPARE(app.window().size(), size);

    QWidget *body = page->body();
    const QRect card = geometryIn(part<ui::Card>(page, QStringLiteral("stateCard")), body);
    QList<QRect> buttons;
    for (ui::RaisedButton *button : stepButtons(page))
        buttons.append(geometryIn(button, body));
    // The group is fetched as a plain widget, with no more specific type needed.
    const QRect group = geometryIn(part(page, QStringLiteral("buttonGroup")), body);

    // 30 between the card and the first button in either arrangement.
    QCOMPARE(buttons.first().top(), card.bottom() + 1 + kGap);
    if (row) {
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons.at(i).top(), buttons.first().top());
            // In a row, each button is as wide as its own size hint.
            QCOMPARE(buttons.at(i).width(), stepButtons(page).at(i)->sizeHint().width());
        }
        QCOMPARE(buttons.at(1).left(), buttons.at(0).right() + 1 + kGap);
        QCOMPARE(buttons.at(2).left(), buttons.at(1).right() + 1 + kGap);
        QCOMPARE(body->height() - 1 - buttons.first().bottom(), kRowBottom);
        // The trailing gap belongs to the centred group.
        QCOMPARE(group.right(), buttons.at(2).right() + kGap);
        QVERIFY(qAbs(doubleCentreX(group) - body->width()) <= 1);
    } else {
        for (int i = 0; i < 3; ++i) {
            // In a column every button has the same fixed width and the same left edge.
            QCOMPARE(buttons.at(i).width(), kColumnWidth);
            QCOMPARE(buttons.at(i).left(), buttons.first().left());
        }
        QCOMPARE(buttons.at(1).top(), buttons.at(0).bottom() + 1 + kGap);
        QCOMPARE(buttons.at(2).top(), buttons.at(1).bottom() + 1 + kGap);
        QCOMPARE(body->height() - 1 - buttons.at(2).bottom(), kGap);
        QCOMPARE(group.width(), kColumnWidth);
        // In a column the first button itself is centred in the body.
        QVERIFY(qAbs(doubleCentreX(buttons.first()) - body->width()) <= 1);
    }
}

void TestStateScreen::longText_scrollsInsideTheCard()
{
    // 800×450 is short enough for the description to overflow; the scroll bar must start at the
    // top.
    AppFixture app({800, 450});
    StateScreen *page = openState(app, 1);
    QVERIFY(page);
    QScrollBar *scroll = part<ui::HtmlView>(page, QStringLiteral("stateText"))->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), 0);

    // The card keeps the height the buttons leave it instead of pushing them off the page.
    QWidget *body = page->body();
    const QRect card = geometryIn(part<ui::Card>(page, QStringLiteral("stateCard")), body);
    // The card is shrunk to the height the buttons leave it: the first button stays kGap below it,
    // and the last button stays inside the body.
    QCOMPARE(geometryIn(stepButtons(page).first(), body).top(), card.bottom() + 1 + kGap);
    QVERIFY(body->rect().contains(geometryIn(stepButtons(page).last(), body)));

    // This collects the page-relative geometry of everything except the text. Comparing it before
    // and after scrolling shows that only the text inside the card moves.
    auto still = [&] {
        QList<QRect> rects{
            geometryIn(page->titleBar(), page),
            geometryIn(part<ui::Card>(page, QStringLiteral("stateCard")), page),
            geometryIn(part<ui::ImageView>(page, QStringLiteral("startArrow")), page),
            geometryIn(part<ui::ImageView>(page, QStringLiteral("endArrow")), page)};
        for (ui::RaisedButton *button : stepButtons(page))
            rects.append(geometryIn(button, page));
        return rects;
    };
    const QList<QRect> before = still();
    // Scroll as a user does, with the wheel over the text.
    QWidget *viewport = part<ui::HtmlView>(page, QStringLiteral("stateText"))->viewport();
    // The wheel events are sent to the viewport, where a user's pointer would be, and the test
    // then checks that the scroll bar reached its maximum.
    AppFixture::wheelToEnd(viewport, scroll);
    QCOMPARE(scroll->value(), scroll->maximum());
    QCOMPARE(still(), before);

    // The end of the text is now in view inside the card.
    QTextCursor end(part<ui::HtmlView>(page, QStringLiteral("stateText"))->document());
    end.movePosition(QTextCursor::End);
    // cursorRect() is in viewport coordinates, so it can be checked directly against the
    // viewport's rectangle.
    const QRect last = part<ui::HtmlView>(page, QStringLiteral("stateText"))->cursorRect(end);
    QVERIFY(viewport->rect().contains(last));
}

// The test class is declared with Q_OBJECT in this .cpp file, so its moc output is included right
// after the main macro.
VOQ_TEST_MAIN(TestStateScreen)
#include "tst_statescreen.moc"
