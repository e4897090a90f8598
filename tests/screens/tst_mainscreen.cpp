// The home page through the real window: the diagram's hot regions, the state buttons and their
// menus, and the arrangement for each window shape.
#include "support/AppFixture.h"

#include "screens/MainScreen.h"
#include "screens/StateScreen.h"
#include "screens/StepScreen.h"
#include "ui/HotRegion.h"
#include "ui/IconButton.h"
#include "ui/ImageView.h"
#include "ui/LayeredBox.h"
#include "ui/PopupMenu.h"
#include "ui/RaisedButton.h"
#include "ui/TextRow.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QWindow>

using screens::MainScreen;
using screens::StateScreen;
using screens::StepScreen;

namespace {

// The diagram's eight hot regions, left to right.
QList<ui::HotRegion *> hotRegions(AppFixture &app)
{
    QList<ui::HotRegion *> regions = app.home()->findChildren<ui::HotRegion *>();
    std::sort(regions.begin(), regions.end(),
              [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    return regions;
}

// Clicks the menu icon of state button 1 or 2, then returns the first visible PopupMenu among the
// application's top-level widgets, or nullptr when none is visible, which every caller checks with
// QVERIFY before using it.
ui::PopupMenu *openMenu(MainScreen *home, int state)
{
    auto *icon = home->stateButton(state)->findChild<ui::IconButton *>(QStringLiteral("menuIcon"));
    AppFixture::click(icon);
    // The menu is searched for among the top-level widgets, not among the button's children, so
    // the search covers every top-level window.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<ui::PopupMenu *>(w); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

} // namespace

class TestMainScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // At 1280x720 the home page's title bar shows the app title in bold on the primary colour,
    // with the Menu control as its leading button.
    void titleBar_isPrimaryWithTheMenuControl()
    {
        AppFixture app({1280, 720});
        QCOMPARE(app.topTitle(), QStringLiteral("VOQ App"));
        QCOMPARE(app.home()->titleBarColor(), QColor(0xFF0D47A1));
        QVERIFY(app.home()->titleLabel()->font().bold());
        QCOMPARE(app.home()->leading(), ui::PageFrame::Leading::Menu);
    }

    // Each xShare is a point measured in forty-seconds of the diagram's width. The region weights
    // 2, 5, 7, 7, 7, 7, 5, 2 put the region edges at 0, 2, 7, 14, 21, 28, 35, 40 and 42. So 4.5
    // falls in the second region (2 to 7), 24.5 in the fifth (21 to 28) and 41.0 in the last (40
    // to 42).
    void hotRegion_opensItsPage_data()
    {
        QTest::addColumn<double>("xShare"); // a point inside the region, as a share of 42
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("barColor");
        QTest::newRow("current state") << 1.0 << "Current State" << QColor(0xFF0D47A1);
        QTest::newRow("discover") << 4.5 << "Discover" << QColor(0xFF4CAF50);
        QTest::newRow("define") << 10.5 << "Define" << QColor(0xFF0D47A1);
        QTest::newRow("frame") << 17.5 << "Frame" << QColor(0xFFFBC02D);
        QTest::newRow("ideate") << 24.5 << "Ideate" << QColor(0xFF43A047);
        QTest::newRow("translate") << 31.5 << "Translate" << QColor(0xFF2196F3);
        QTest::newRow("implement") << 37.5 << "Implement" << QColor(0xFFF44336);
        QTest::newRow("desired state") << 41.0 << "Desired State" << QColor(0xFF0D47A1);
    }
    void hotRegion_opensItsPage()
    {
        QFETCH(double, xShare);
        QFETCH(QString, title);
        QFETCH(QColor, barColor);
        AppFixture app({1280, 720});
        QWidget *box = part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox"));
        // Half the box's height keeps the point in the middle band that the regions cover. With a
        // 1040-pixel box, for example, 24.5 gives qRound(606.67) = 607.
        const QPoint at(qRound(box->width() * xShare / 42), box->height() / 2);
        // childAt finds the region under the point, and the click goes straight to that region in
        // its own coordinates. This tests the region's own handling, not the window's routing.
        AppFixture::click(box->childAt(at), box->childAt(at)->mapFrom(box, at));
        // A depth of 2 means exactly one page was pushed over the home page.
        QCOMPARE(app.navigator()->depth(), 2);
        QCOMPARE(app.topTitle(), title);
        QCOMPARE(static_cast<ui::PageFrame *>(app.top())->titleBarColor(), barColor);
    }

    void fastSecondClick_opensThePageOnce()
    {
        // With the slide-up running, the home page is still in sight under the new page; a
        // second click on the same spot reaches it through the window unless it takes no input.
        AppFixture app({1280, 720});
        // A nonzero duration keeps the slide-up running while the later clicks arrive. The scope
        // guard sets the duration back to 0 on any exit from the test, including a failed
        // QCOMPARE, so later tests run without animation.
        ui::AnimationStyle::ofApplication()->setDuration(200); // Qt's usual pace
        auto restore = qScopeGuard([] { ui::AnimationStyle::ofApplication()->setDuration(0); });
        QWidget *box = part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox"));
        // The point is in window coordinates because the clicks go through the QWindow and are
        // routed as real input is. Integer 24/42 of the width lies inside the fifth region (21 to
        // 28), which is Ideate.
        const QPoint at =
            box->mapTo(&app.window(), QPoint(box->width() * 24 / 42, box->height() / 2));
        QWindow *window = app.window().windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(app.navigator()->depth(), 2);
        // Three more clicks land on the same spot, 0, 40 and 80 ms apart, all within the 200 ms
        // slide. None of them may push a second page.
        for (int delay : {0, 40, 80})
            QTest::mouseClick(window, Qt::LeftButton, {}, at, delay);
        // Settling lets the slide finish, so the depth and the title are read at rest.
        AppFixture::settle();
        QCOMPARE(app.navigator()->depth(), 2);
        QCOMPARE(app.topTitle(), QStringLiteral("Ideate"));
    }

    void hotRegions_splitTheMiddleBand()
    {
        AppFixture app({1280, 720});
        QWidget *box = part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox"));
        // hotRegions sorts the regions by x, so index i here matches weights[i].
        const QList<ui::HotRegion *> regions = hotRegions(app);
        QCOMPARE(regions.size(), 8);
        // The weights are in forty-seconds and sum to 42, so the eight regions tile the box's full
        // width with no gap.
        const int weights[] = {2, 5, 7, 7, 7, 7, 5, 2};
        int left = 0;
        for (int i = 0; i < 8; ++i) {
            const QRect r = geometryIn(regions[i], box);
            // left is the running sum of the earlier weights; region 2, for example, starts at
            // (2+5)/42 of the width. One pixel of rounding is allowed, and the index is printed on
            // failure.
            QVERIFY2(qAbs(r.left() - box->width() * left / 42.0) <= 1,
                     qPrintable(QString::number(i)));
            QVERIFY(qAbs(r.width() - box->width() * weights[i] / 42.0) <= 1);
            // Every region runs from one eighth to seven eighths of the box's height: its top is
            // at h/8 and its height is 6h/8.
            QVERIFY(qAbs(r.top() - box->height() / 8.0) <= 1);
            QVERIFY(qAbs(r.height() - box->height() * 6 / 8.0) <= 1);
            // A region draws no text of its own but must still carry an accessible name.
            QVERIFY(!regions[i]->accessibleName().isEmpty());
            QVERIFY(regions[i]->text().isEmpty());
            left += weights[i];
        }
    }

    // 0.06 lies above the band's top at 0.125, and 0.94 lies below its bottom at 0.875.
    void topAndBottomEighths_openNothing_data()
    {
        QTest::addColumn<double>("yShare");
        QTest::newRow("top") << 0.06;
        QTest::newRow("bottom") << 0.94;
    }
    void topAndBottomEighths_openNothing()
    {
        QFETCH(double, yShare);
        AppFixture app({1280, 720});
        QWidget *box = part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox"));
        for (double x : {0.01, 0.2, 0.5, 0.8, 0.99}) {
            const QPoint at(qRound(box->width() * x), qRound(box->height() * yShare));
            QWidget *hit = box->childAt(at);
            // When no child sits under the point, the click goes to the box itself. Either way
            // nothing may be pushed, so the depth stays 1.
            AppFixture::click(hit ? hit : box, (hit ? hit : box)->mapFrom(box, at));
            QCOMPARE(app.navigator()->depth(), 1);
        }
    }

    void stateButtons_openStatePages_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        // The label holds a line break between the state word and its bracketed name, while the
        // title drops the brackets.
        QTest::newRow("understand") << 1 << "Understand\n(Current State)"
                                    << "Current State";
        QTest::newRow("act") << 2 << "Act\n(Desired State)"
                             << "Desired State";
    }
    void stateButtons_openStatePages()
    {
        QFETCH(int, state);
        QFETCH(QString, label);
        QFETCH(QString, title);
        AppFixture app({1280, 720});
        ui::RaisedButton *button = app.home()->stateButton(state);
        QCOMPARE(button->text(), label);
        QCOMPARE(button->background(), QColor(0xFF0D47A1));
        QCOMPARE(button->font().pixelSize(), 15);
        // Well left of the menu icon.
        AppFixture::click(button, QPoint(20, button->height() / 2));
        QCOMPARE(app.topTitle(), title);
        // The pushed page must be a StateScreen, not a step page with the same title.
        QVERIFY(qobject_cast<StateScreen *>(app.top()));
    }

    // However narrow the window, down to the smallest it can be, each state button's label stays
    // inside the button and clear of its menu icon: it wraps, and the button grows taller.
    void stateButtons_labelsClearOfTheIcon_data()
    {
        QTest::addColumn<QSize>("size");
        // Heights of 720 and the minimum are crossed with widths from 1280 downward. Widths below
        // the minimum width are dropped, and the minimum width itself is always one of the rows.
        for (const int height : {720, MyApp::kMinimumSize.height()}) {
            for (const int width :
                 {1280, 960, 720, 600, 480, 440, 420, 400, 380, 370, MyApp::kMinimumSize.width()}) {
                if (width >= MyApp::kMinimumSize.width())
                    QTest::addRow("%dx%d", width, height) << QSize(width, height);
            }
        }
    }
    void stateButtons_labelsClearOfTheIcon()
    {
        QFETCH(QSize, size);
        AppFixture app(size);
        // The fixture must get exactly the size asked for, or the row would not test that width.
        QCOMPARE(app.window().size(), size);
        for (int state : {1, 2}) {
            ui::RaisedButton *button = app.home()->stateButton(state);
            auto *icon = part<ui::IconButton>(button, QStringLiteral("menuIcon"));
            QVERIFY(icon);
            const QRect label = button->labelRect();
            const QRect shape = button->shapeRect();
            // accessibleName identifies which of the two buttons failed.
            QVERIFY2(shape.contains(label), qPrintable(button->accessibleName()));
            // The icon as drawn; its ring's room around it is clear at rest.
            const QRect drawnIcon = icon->iconRect().translated(icon->pos());
            // The label rect may not touch the icon as drawn, so a wrapped label stays clear of
            // it.
            QVERIFY2(!label.intersects(drawnIcon), qPrintable(button->accessibleName()));
            QVERIFY(shape.contains(icon->geometry()));
            // Every word of the label is whole on its line: none is wider than the label's room.
            const QFontMetrics fm(button->font());
            // The text is split on any whitespace, including the label's line break, so each word
            // is measured alone. A word wider than the label rect could not fit on one line.
            for (const QString &word : button->text().split(
                     QRegularExpression(QStringLiteral("\\s")), Qt::SkipEmptyParts))
                QVERIFY2(fm.horizontalAdvance(word) <= label.width(), qPrintable(word));
            // The button stands whole in the window.
            QVERIFY(app.window().rect().contains(geometryIn(button, &app.window())));
        }
    }

    // The window goes no smaller than the size every page is laid out for.
    void window_goesNoSmallerThanItsMinimum()
    {
        AppFixture app({1280, 720});
        QCOMPARE(app.window().minimumSize(), MyApp::kMinimumSize);
        // A resize below the minimum is held at kMinimumSize in both dimensions.
        app.resize({200, 150});
        QCOMPARE(app.window().size(), MyApp::kMinimumSize);
        // A phone's window is its screen, whatever size that is.
        AppFixture phone({320, 300}, /*phone=*/true);
        // The phone window keeps the size it was given, with no minimum applied.
        QCOMPARE(phone.window().size(), QSize(320, 300));
    }

    // Menu entries count from 0. The step they open runs from 1 to 3 for state 1 and from 4 to 6
    // for state 2.
    void menuEntry_opensItsStep_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("Understand: Discover") << 1 << 0 << "Discover";
        QTest::newRow("Understand: Define") << 1 << 1 << "Define";
        QTest::newRow("Understand: Frame") << 1 << 2 << "Frame";
        QTest::newRow("Act: Ideate") << 2 << 0 << "Ideate";
        QTest::newRow("Act: Translate") << 2 << 1 << "Translate";
        QTest::newRow("Act: Implement") << 2 << 2 << "Implement";
    }
    void menuEntry_opensItsStep()
    {
        QFETCH(int, state);
        QFETCH(int, entry);
        QFETCH(QString, title);
        AppFixture app({1280, 720});
        ui::PopupMenu *menu = openMenu(app.home(), state);
        QVERIFY(menu);
        // The icon opens the menu and does not press the button under it.
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(menu->entries().size(), 3);
        // The row is picked by its position in the menu, so this also checks the menu's order.
        ui::TextRow *row = menu->entries().at(entry);
        QCOMPARE(row->text(), title);
        QCOMPARE(row->height(), 48);
        QCOMPARE(row->font().pixelSize(), 16);
        QVERIFY(row->font().bold());
        // The menu may be deleted once a row is clicked. The QPointer lets the check accept either
        // a deleted menu or a hidden one.
        QPointer<ui::PopupMenu> guard(menu);
        AppFixture::click(row);
        QVERIFY(!guard || !guard->isVisible());
        QCOMPARE(app.navigator()->depth(), 2);
        QCOMPARE(app.topTitle(), title);
        // For example, state 2 with entry 1 (Translate) must open step 5.
        QCOMPARE(static_cast<StepScreen *>(app.top())->step(), state == 1 ? entry + 1 : entry + 4);
    }

    void menuEntries_wearTheirStepColours()
    {
        AppFixture app({1280, 720});
        // The six colours are three per state, indexed (state - 1) * 3 + i; state 2, entry 0 takes
        // the fourth.
        const QRgb expected[] = {0xFF4CAF50, 0xFF0D47A1, 0xFFFBC02D,
                                 0xFF43A047, 0xFF2196F3, 0xFFF44336};
        for (int state : {1, 2}) {
            ui::PopupMenu *menu = openMenu(app.home(), state);
            QVERIFY(menu);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(menu->entries().at(i)->textColor(),
                         QColor::fromRgba(expected[(state - 1) * 3 + i]));
            // The menu is closed and settled before the next openMenu, so the search finds the new
            // menu and not this one.
            menu->close();
            AppFixture::settle();
        }
    }

    void dismissingTheMenu_opensNothing()
    {
        AppFixture app({1280, 720});
        ui::PopupMenu *menu = openMenu(app.home(), 2);
        QVERIFY(menu);
        // Escape goes straight to the menu, and closing it must push no page.
        QTest::keyClick(menu, Qt::Key_Escape);
        AppFixture::settle();
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // sideInset is the extra margin on each side of the diagram beyond the usual 20. description
    // says whether the description panel shows. Only desktop landscape insets the diagram, and
    // only phone landscape hides the panel.
    void arrangement_followsTheWindowShape_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("sideInset");
        QTest::addColumn<bool>("description");
        QTest::newRow("desktop landscape") << QSize(1280, 720) << false << 100 << true;
        QTest::newRow("desktop portrait") << QSize(720, 1280) << false << 0 << true;
        QTest::newRow("desktop square") << QSize(800, 800) << false << 0 << true;
        QTest::newRow("phone landscape") << QSize(844, 390) << true << 0 << false;
        QTest::newRow("phone portrait") << QSize(390, 844) << true << 0 << true;
        QTest::newRow("phone square") << QSize(600, 600) << true << 0 << true;
    }
    void arrangement_followsTheWindowShape()
    {
        QFETCH(QSize, size);
        QFETCH(bool, phone);
        QFETCH(int, sideInset);
        QFETCH(bool, description);
        AppFixture app(size, phone);
        QWidget *body = app.home()->body();
        const QRect diagram =
            geometryIn(part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox")), body);
        // In desktop landscape, for example, the diagram's left edge is 20 + 100 = 120 and its
        // width is 1280 - 40 - 200 = 1040.
        QCOMPARE(diagram.left(), 20 + sideInset);
        QCOMPARE(diagram.width(), size.width() - 40 - 2 * sideInset);
        QCOMPARE(diagram.top(), 20);

        // The two state buttons share one parent, the row measured here. The row keeps the plain
        // 20 margins in every shape.
        QWidget *buttons = app.home()->stateButton(1)->parentWidget();
        const QRect row = geometryIn(buttons, body);
        QCOMPARE(row.left(), 20);
        QCOMPARE(row.width(), size.width() - 40);
        QCOMPARE(part(app.home(), QStringLiteral("descriptionPanel"))->isVisible(), description);
        if (description) {
            const QRect panel =
                geometryIn(part(app.home(), QStringLiteral("descriptionPanel")), body);
            // QRect::bottom is top + height - 1, so bottom() + 1 is the first pixel below. The
            // diagram, panel and button row stack with 20 between each, and 20 under the row to
            // the body's bottom.
            QCOMPARE(panel.top(), diagram.bottom() + 1 + 20);
            QCOMPARE(panel.left(), 20);
            QCOMPARE(panel.width(), size.width() - 40);
            QCOMPARE(row.top(), panel.bottom() + 1 + 20);
            QCOMPARE(row.bottom() + 1 + 20, body->height());
        } else {
            // Without the panel, the row follows the diagram directly with the same 20 gap.
            QCOMPARE(row.top(), diagram.bottom() + 1 + 20);
        }
        // The two halves share the row with 7 between them.
        const QRect left = geometryIn(app.home()->stateButton(1), body);
        // Widths may differ by a pixel when the row's width is odd.
        const QRect right = geometryIn(app.home()->stateButton(2), body);
        QVERIFY(qAbs(left.width() - right.width()) <= 1);
        // right() is the last pixel column, so right.left() - left.right() - 1 counts the pixels
        // strictly between the two buttons.
        QCOMPARE(right.left() - left.right() - 1, 7);
    }

    void diagram_keepsItsAspectAndFitsTheBox()
    {
        AppFixture app({1280, 720});
        auto *box = part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox"));
        // The box's lower layer is the diagram image.
        auto *image = static_cast<ui::ImageView *>(box->lower());
        // The picture must be a large one, at least 3600 pixels wide as loaded.
        QVERIFY(image->naturalSize().width() >= 3600);
        const QSize natural = image->naturalSize();
        // The box's height follows its width and the picture's aspect. A 3600x1800 picture in a
        // 1040-wide box, for example, gives a height of 520.
        QCOMPARE(box->height(), qRound(box->width() * double(natural.height()) / natural.width()));
        // The picture is drawn over exactly the box, with no letterboxing.
        QCOMPARE(image->pictureRect(), box->rect());
    }

    void resizing_rearrangesAtOnce()
    {
        // Phone landscape starts with the panel hidden. Each resize must show or hide the panel
        // with no other step.
        AppFixture app({1280, 720}, true);
        QVERIFY(!part(app.home(), QStringLiteral("descriptionPanel"))->isVisible());
        app.resize({720, 1280});
        QVERIFY(part(app.home(), QStringLiteral("descriptionPanel"))->isVisible());
        app.resize({1280, 720});
        QVERIFY(!part(app.home(), QStringLiteral("descriptionPanel"))->isVisible());
    }

    void description_showsItsText()
    {
        AppFixture app({1280, 720});
        auto *view = app.home()->findChild<QTextBrowser *>(QStringLiteral("description"));
        QVERIFY(view);
        const QString text = view->toPlainText();
        // The text is checked at its start, at two points inside and at its end, so truncation
        // anywhere would fail.
        QVERIFY(text.startsWith(QStringLiteral("VOQ Description\nThe QuenditorTM (VOQ) is a tool "
                                               "created by the ZAQ")));
        QVERIFY(text.contains(QStringLiteral("It is not \"one size fits all\" or a checklist")));
        QVERIFY(text.contains(QStringLiteral("VOQ is a systematic approach to iteratively")));
        QVERIFY(text.endsWith(QStringLiteral("acting to reach the desired state.")));
    }

    void closingAPage_returnsHomeUnchanged()
    {
        AppFixture app({1280, 720});
        // The home page is the top page before anything is pushed.
        QWidget *home = app.top();
        const QRect before =
            part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox"))->geometry();
        // Step 3 is pushed directly, then its leading button pops it. The diagram's geometry must
        // come back unchanged.
        app.home()->goToStepScreen(3);
        QCOMPARE(app.navigator()->depth(), 2);
        AppFixture::click(static_cast<ui::PageFrame *>(app.top())->leadingButton());
        QCOMPARE(app.top(), home);
        QCOMPARE(part<ui::LayeredBox>(app.home(), QStringLiteral("diagramBox"))->geometry(),
                 before);
        // Esc is the back action, and the home page is never popped.
        app.home()->goToStateScreen(1);
        // The first Escape pops the state page. The second lands on the home page, which must
        // stay.
        QTest::keyClick(&app.window(), Qt::Key_Escape);
        AppFixture::settle();
        QCOMPARE(app.top(), home);
        QTest::keyClick(&app.window(), Qt::Key_Escape);
        AppFixture::settle();
        QCOMPARE(app.top(), home);
    }
};

VOQ_TEST_MAIN(TestMainScreen)
#include "tst_mainscreen.moc"
