// The step pages through the real window: what each shows, its colours, and its arrangement on
// either side of the square shape.
#include "support/AppFixture.h"
#include "ui/IconButton.h"

#include "screens/MainScreen.h"
#include "screens/StateScreen.h"
#include "screens/StepScreen.h"
#include "ui/Card.h"
#include "ui/HtmlView.h"
#include "ui/ImageView.h"
#include "ui/RaisedButton.h"

#include <QLabel>
#include <QScrollBar>

using screens::MainScreen;
using screens::StateScreen;
using screens::StepScreen;

namespace {

// The step page is opened straight from the home page, so it sits at depth 2 with no state page
// beneath it.
StepScreen *openStep(AppFixture &app, int step)
{
    app.home()->goToStepScreen(step);
    AppFixture::settle();
    return app.topAs<StepScreen>();
}

} // namespace

class TestStepScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a step with its title, its colour, its picture's file name and its text's
    // first line.
    void page_showsItsStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("heading");
        QTest::newRow("1") << 1 << "Discover" << QColor(0xFF4CAF50) << "icon_diagram_discover"
                           << "1- Discover the needs";
        QTest::newRow("2") << 2 << "Define" << QColor(0xFF0D47A1) << "icon_diagram_define"
                           << "2- Define the problem";
        QTest::newRow("3") << 3 << "Frame" << QColor(0xFFFBC02D) << "icon_diagram_frame"
                           << "3- Frame the context";
        QTest::newRow("4") << 4 << "Ideate" << QColor(0xFF43A047) << "icon_diagram_ideate"
                           << "4- Ideate the concept";
        QTest::newRow("5") << 5 << "Translate" << QColor(0xFF2196F3) << "icon_diagram_translate"
                           << "5- Translate the design";
        QTest::newRow("6") << 6 << "Implement" << QColor(0xFFF44336) << "icon_diagram_implement"
                           << "6- Implement the intervention";
    }
    void page_showsItsStep()
    {
        QFETCH(int, step);
        QFETCH(QString, title);
        QFETCH(QColor, color);
        QFETCH(QString, image);
        QFETCH(QString, heading);
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, step);
        QVERIFY(page);
        QCOMPARE(page->title(), title);
        QVERIFY(page->titleLabel()->font().bold());
        QCOMPARE(page->leading(), ui::PageFrame::Leading::Close);
        // The step colour is used for the title bar, the card's border and shadow, and the "Add
        // Notes" button. "More info" keeps the fixed blue that the state test calls primary.
        QCOMPARE(page->titleBarColor(), color);
        QCOMPARE(part<ui::Card>(page, QStringLiteral("stepCard"))->borderColor(), color);
        QCOMPARE(part<ui::Card>(page, QStringLiteral("stepCard"))->borderWidth(), 3);
        QCOMPARE(part<ui::Card>(page, QStringLiteral("stepCard"))->shadowColor(), color);
        QCOMPARE(part<ui::Card>(page, QStringLiteral("stepCard"))->radius(), 10.0);
        QCOMPARE(part<ui::Card>(page, QStringLiteral("stepCard"))->elevation(), 5.0);
        QCOMPARE(part<ui::Card>(page, QStringLiteral("stepCard"))->background(), QColor(Qt::white));
        QCOMPARE(part<ui::RaisedButton>(page, QStringLiteral("addNotes"))->background(), color);
        QCOMPARE(part<ui::RaisedButton>(page, QStringLiteral("moreInfo"))->background(),
                 QColor(0xFF0D47A1));
        QCOMPARE(part<ui::ImageView>(page, QStringLiteral("stepImage"))->path(),
                 u":/assets/images/" + image + u".png");
        QVERIFY(!part<ui::ImageView>(page, QStringLiteral("stepImage"))->naturalSize().isEmpty());
        // The heading is followed by '\n', so it is a block of its own rather than the start of a
        // longer paragraph.
        QVERIFY(part<ui::HtmlView>(page, QStringLiteral("stepText"))
                    ->toPlainText()
                    .startsWith(heading + u'\n'));
    }

    // Step 2's colour is the same value as "More info"'s fixed colour, so on this page the two
    // buttons must match.
    void buttons_wearTheirColoursSideBySide()
    {
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 2);
        for (ui::RaisedButton *b : {part<ui::RaisedButton>(page, QStringLiteral("moreInfo")),
                                    part<ui::RaisedButton>(page, QStringLiteral("addNotes"))}) {
            QCOMPARE(b->font().pixelSize(), 18);
            QCOMPARE(b->labelInsets(), QMargins(0, 10, 0, 10));
        }
        QCOMPARE(part<ui::RaisedButton>(page, QStringLiteral("moreInfo"))->text(),
                 QStringLiteral("More info"));
        QCOMPARE(part<ui::RaisedButton>(page, QStringLiteral("addNotes"))->text(),
                 QStringLiteral("Add Notes"));
        // On the Define page the two share the primary colour.
        QCOMPARE(part<ui::RaisedButton>(page, QStringLiteral("moreInfo"))->background(),
                 part<ui::RaisedButton>(page, QStringLiteral("addNotes"))->background());

        const QRect more =
            geometryIn(part<ui::RaisedButton>(page, QStringLiteral("moreInfo")), page->body());
        const QRect add =
            geometryIn(part<ui::RaisedButton>(page, QStringLiteral("addNotes")), page->body());
        // The buttons are 20 apart side by side, and the pair's bottom is 20 above the body's
        // bottom.
        QCOMPARE(add.left() - more.right() - 1, 20);
        QCOMPARE(more.top(), add.top());
        QCOMPARE(add.bottom() + 1 + 20, page->body()->height());
        // Integer halving can differ by one, so the pair counts as centred within 1 px.
        QVERIFY(qAbs((more.left() + add.right()) / 2 - page->body()->width() / 2) <= 1);
    }

    // After three clicks the same step page is still on top over the home page, and the button is
    // still enabled.
    void moreInfo_doesNothing()
    {
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 5);
        for (int i = 0; i < 3; ++i)
            AppFixture::click(part<ui::RaisedButton>(page, QStringLiteral("moreInfo")));
        QCOMPARE(app.top(), page);
        QCOMPARE(app.navigator()->depth(), 2);
        QVERIFY(part<ui::RaisedButton>(page, QStringLiteral("moreInfo"))->isEnabled());
    }

    // toPlainText() joins blocks with '\n' and adds none at the end, so each of the five lines
    // here is a separate block.
    void textOfStep1_asRendered()
    {
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 1);
        const QString text = part<ui::HtmlView>(page, QStringLiteral("stepText"))->toPlainText();
        const QString expected = QStringLiteral(
            "1- Discover the needs\n"
            "In this stage we are supposed to discover the truly unmet needs of patients and "
            "other stakeholders using divergent thinking\n"
            "Unlearn your biases\n"
            "Explore the problem domain\n"
            "Identify needs in the domain");
        QCOMPARE(text, expected);
    }

    // The page counts as landscape only when the window is wider than it is high, so 801×800 is
    // landscape and 800×800 is not.
    void arrangement_followsTheWindowShape_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("landscape") << QSize(1280, 720) << true;
        QTest::newRow("one wider than high") << QSize(801, 800) << true;
        QTest::newRow("square") << QSize(800, 800) << false;
        QTest::newRow("portrait") << QSize(720, 1280) << false;
    }
    void arrangement_followsTheWindowShape()
    {
        QFETCH(QSize, size);
        QFETCH(bool, landscape);
        AppFixture app(size);
        StepScreen *page = openStep(app, 4);
        // The page's content: the body itself, unless the card beside the picture would be too
        // narrow for its text, when the content is wider and scrolls sideways in the body.
        QWidget *body = part<QWidget>(page, QStringLiteral("stepContent"));
        QVERIFY(body);
        // The content may scroll sideways, but it is never taller than the body.
        QVERIFY(body->height() <= page->body()->height());
        const QRect card = geometryIn(part<ui::Card>(page, QStringLiteral("stepCard")), body);
        const QRect image =
            geometryIn(part<ui::ImageView>(page, QStringLiteral("stepImage")), body);
        const QRect buttons =
            geometryIn(part<ui::RaisedButton>(page, QStringLiteral("addNotes")), body);
        const QSize natural = part<ui::ImageView>(page, QStringLiteral("stepImage"))->naturalSize();
        // Everything above the buttons is measured against the top of the button row.
        const int contentHeight = buttons.top();
        // In landscape the card and the picture stand side by side, with margins of 20. The
        // picture takes the card's height, and its width follows the picture's proportions.
        if (landscape) {
            QCOMPARE(card.left(), 20);
            QCOMPARE(card.top(), 20);
            QCOMPARE(card.bottom() + 1, contentHeight - 20);
            QCOMPARE(image.top(), 20);
            QCOMPARE(image.height(), card.height());
            QCOMPARE(image.left() - card.right() - 1, 20);
            QCOMPARE(image.right() + 1, body->width() - 20);
            QVERIFY(qAbs(image.width() - image.height() * natural.width() / natural.height()) <= 1);
        } else {
            // Picture above card, sharing the content's height 2 : 3.
            QCOMPARE(image.top(), 0);
            // The picture gets 2 of 5 parts of the height above the buttons: 1000 gives 400.
            // Integer division allows an error of 1.
            QVERIFY(qAbs(image.height() - contentHeight * 2 / 5) <= 1);
            QVERIFY(qAbs((image.left() + image.right()) / 2 - body->width() / 2) <= 1);
            QVERIFY(image.width() <= body->width());
            // The card starts 20 below the picture, with margins of 20 at its sides and above the
            // buttons.
            QCOMPARE(card.top(), image.bottom() + 1 + 20);
            QCOMPARE(card.left(), 20);
            QCOMPARE(card.right() + 1, body->width() - 20);
            QCOMPARE(card.bottom() + 1, contentHeight - 20);
        }
    }

    // Swapping the orientation must move the picture from beside the card to above it. The page
    // object, its title and its text must stay the same, showing that the layout changed in place.
    void resizing_rearrangesWithoutReloading()
    {
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 4);
        const QString text = part<ui::HtmlView>(page, QStringLiteral("stepText"))->toPlainText();
        QVERIFY(part<ui::ImageView>(page, QStringLiteral("stepImage"))->x() >
                part<ui::Card>(page, QStringLiteral("stepCard"))->x());
        app.resize({720, 1280});
        QVERIFY(part<ui::ImageView>(page, QStringLiteral("stepImage"))->y() <
                part<ui::Card>(page, QStringLiteral("stepCard"))->y());
        QCOMPARE(app.top(), page);
        QCOMPARE(page->title(), QStringLiteral("Ideate"));
        QCOMPARE(part<ui::HtmlView>(page, QStringLiteral("stepText"))->toPlainText(), text);
        app.resize({1280, 720});
        QVERIFY(part<ui::ImageView>(page, QStringLiteral("stepImage"))->x() >
                part<ui::Card>(page, QStringLiteral("stepCard"))->x());
    }

    void longText_scrollsInsideTheCard()
    {
        // A 300-high window makes the step text overflow. Scrolling to the end must leave the
        // buttons where they were.
        AppFixture app({1280, 300});
        StepScreen *page = openStep(app, 6);
        const QRect buttons =
            geometryIn(part<ui::RaisedButton>(page, QStringLiteral("addNotes")), page);
        QVERIFY(
            part<ui::HtmlView>(page, QStringLiteral("stepText"))->verticalScrollBar()->maximum() >
            0);
        part<ui::HtmlView>(page, QStringLiteral("stepText"))
            ->verticalScrollBar()
            ->setValue(part<ui::HtmlView>(page, QStringLiteral("stepText"))
                           ->verticalScrollBar()
                           ->maximum());
        AppFixture::settle();
        QCOMPARE(geometryIn(part<ui::RaisedButton>(page, QStringLiteral("addNotes")), page),
                 buttons);
    }

    // This path goes through the state page: home, then state 1, then step 3. The static_cast
    // assumes that the top page is the step page, which the title check confirms.
    void closing_returnsToTheStatePage()
    {
        AppFixture app({1280, 720});
        app.home()->goToStateScreen(1);
        auto *state = app.topAs<StateScreen>();
        QVERIFY(state);
        state->goToStepScreen(3);
        AppFixture::settle();
        QCOMPARE(app.topTitle(), QStringLiteral("Frame"));
        // Closing the step page returns to the same state page object, and closing that page
        // returns to the home page.
        AppFixture::click(static_cast<ui::PageFrame *>(app.top())->leadingButton());
        QCOMPARE(app.top(), state);
        AppFixture::click(state->leadingButton());
        QCOMPARE(app.top(), app.home());
    }

    // These values lie just outside the steps 1 to 6 shown in the table above, plus a negative
    // value.
    void stepOutsideTheRange_failsAtCreation_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("0") << 0;
        QTest::newRow("7") << 7;
        QTest::newRow("-1") << -1;
    }
    void stepOutsideTheRange_failsAtCreation()
    {
        QFETCH(int, step);
        // The page is built directly, without the window or the navigator, so the exception must
        // come from the constructor itself.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, StepScreen page(step));
    }
};

VOQ_TEST_MAIN(TestStepScreen)
#include "tst_stepscreen.moc"
