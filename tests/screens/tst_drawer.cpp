// The home page's navigation drawer, driven through the real window: opened by the menu
// control, its thirteen rows, what each tap opens (with the drawer already gone), the ways it
// closes, scrolling in a short window, and the keyboard.
#include "support/AppFixture.h"

#include "screens/MainScreen.h"
#include "screens/ReportScreen.h"
#include "screens/StateScreen.h"
#include "screens/StepScreen.h"
#include "ui/IconButton.h"
#include "ui/SideDrawer.h"
#include "ui/TextRow.h"

#include <QImage>
#include <QMoveEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using screens::MainScreen;
using screens::ReportScreen;
using screens::StateScreen;
using screens::StepScreen;

namespace {

constexpr int kRows = 13;

// The drawer's list, top to bottom: the gap and the twelve rows.
QList<QWidget *> drawerChildren(const ui::SideDrawer *drawer)
{
    QList<QWidget *> children;
    QWidget *list = drawer->scrollArea()->widget();
    for (QObject *child : list->children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            children.append(w);
    }
    std::sort(children.begin(), children.end(),
              [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return children;
}

ui::SideDrawer *openDrawer(AppFixture &app)
{
    auto *menu = app.home()->findChild<ui::IconButton *>(QStringLiteral("leadingButton"));
    if (!menu)
        return nullptr;
    AppFixture::click(menu);
    return app.topAs<ui::SideDrawer>();
}

// A popped layer is detached from the window at once and deleted later; let that happen.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppFixture::settle();
}

int drawersIn(const AppFixture &app)
{
    return int(app.navigator()->findChildren<ui::SideDrawer *>().size());
}

} // namespace

// Where a widget is moved to, in order, as its move events arrive.
class MoveRecorder : public QObject {
public:
    explicit MoveRecorder(QList<QPoint> *moves)
        : m_moves(moves)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            m_moves->append(static_cast<QMoveEvent *>(event)->pos());
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPoint> *m_moves;
};

class TestDrawer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuControl_opensTheDrawer();
    void rows_areTheThirteenInOrder_data();
    void rows_areTheThirteenInOrder();
    void tap_closesTheDrawerBeforeOpeningItsPage_data();
    void tap_closesTheDrawerBeforeOpeningItsPage();
    void tapOutsideOrBack_closesIt();
    void descriptionRow_onAPhoneInLandscapeOnlyCloses();
    void shortWindow_scrollsTheWholeList();
    void keyboard_reachesAndActivatesRows();
    void closing_leavesTowardsTheEdgeItCameFrom();
};

void TestDrawer::menuControl_opensTheDrawer()
{
    AppFixture app({1280, 800});
    auto *menu = app.home()->findChild<ui::IconButton *>(QStringLiteral("leadingButton"));
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QVERIFY(geometryIn(menu, app.home()->titleBar()).left() <= 8);
    QCOMPARE(app.navigator()->depth(), 1);

    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);
    QCOMPARE(app.navigator()->depth(), 2);
    QCOMPARE(app.navigator()->layerAt(0), app.home());
    QVERIFY(drawer->isVisible());
    QVERIFY(app.home()->isVisible()); // dimmed, not covered
    QCOMPARE(drawer->elevation(), 16.0);
    // It comes in at the leading edge, over the full height, leaving part of the page beside it.
    const QRect panel = geometryIn(drawer->panel(), &app.window());
    QCOMPARE(panel.left(), 0);
    QCOMPARE(panel.top(), 0);
    QCOMPARE(panel.height(), app.window().height());
    QVERIFY(panel.width() < app.window().width());
}

void TestDrawer::rows_areTheThirteenInOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QColor>("color"); // invalid: the list's own text colour

    const QString indent(5, u' ');
    QTest::newRow("1 gap") << 0 << QString() << 0 << QColor();
    QTest::newRow("2") << 1 << QStringLiteral("VOQ Description") << 18 << QColor();
    QTest::newRow("3") << 2 << QStringLiteral("Understand (Current State)") << 18 << QColor();
    QTest::newRow("4") << 3 << indent + u"Discover" << 16 << QColor(0xFF4CAF50);
    QTest::newRow("5") << 4 << indent + u"Define" << 16 << QColor(0xFF0D47A1);
    QTest::newRow("6") << 5 << indent + u"Frame" << 16 << QColor(0xFFFBC02D);
    QTest::newRow("7") << 6 << QStringLiteral("Act (Desired State)") << 18 << QColor();
    QTest::newRow("8") << 7 << indent + u"Ideate" << 16 << QColor(0xFF43A047);
    QTest::newRow("9") << 8 << indent + u"Translate" << 16 << QColor(0xFF2196F3);
    QTest::newRow("10") << 9 << indent + u"Implement" << 16 << QColor(0xFFF44336);
    QTest::newRow("11") << 10 << QStringLiteral("VOQ Report") << 18 << QColor();
    QTest::newRow("12") << 11 << QStringLiteral("About Us") << 18 << QColor();
    QTest::newRow("13") << 12 << QStringLiteral("Contact Us") << 18 << QColor();
}

void TestDrawer::rows_areTheThirteenInOrder()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(QColor, color);

    AppFixture app({1280, 800});
    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);
    const QList<QWidget *> children = drawerChildren(drawer);
    QCOMPARE(children.size(), kRows);
    QWidget *child = children.at(index);
    QVERIFY(child->isVisible());

    auto *row = qobject_cast<ui::TextRow *>(child);
    if (index == 0) {
        // No header but a bare 30-px gap at the top, which no tap or key reaches.
        QVERIFY(!row);
        QVERIFY(!qobject_cast<QAbstractButton *>(child));
        QCOMPARE(child->y(), 0);
        QCOMPARE(child->height(), 30);
        QCOMPARE(child->focusPolicy(), Qt::NoFocus);
        AppFixture::click(child);
        QCOMPARE(app.top(), drawer);
        return;
    }
    QVERIFY(row);
    QCOMPARE(row->text(), text);
    QCOMPARE(row->font().weight(), QFont::Bold);
    QCOMPARE(row->font().pixelSize(), pixelSize);
    QCOMPARE(row->textColor(), color);
    QVERIFY(row->icon().isNull());
    // Each row is one line, the whole row the target, directly below the one above.
    QCOMPARE(row->y(), children.at(index - 1)->geometry().bottom() + 1);
    QCOMPARE(row->width(), drawer->scrollArea()->viewport()->width());
    QVERIFY(row->height() >= QFontMetrics(row->font()).height());

    // A press shows as a highlight over the row, and a release elsewhere opens nothing.
    const QImage resting = row->grab().toImage();
    QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
    QVERIFY(row->isDown());
    QVERIFY(row->grab().toImage() != resting);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(-5, -5));
    AppFixture::settle();
    QCOMPARE(app.top(), drawer);
}

void TestDrawer::tap_closesTheDrawerBeforeOpeningItsPage_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title"); // empty: the row only closes the drawer
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("target"); // state or step index
    QTest::newRow("2 VOQ Description") << 1 << QString() << QString() << 0;
    QTest::newRow("3 Understand") << 2 << QStringLiteral("Current State")
                                  << QStringLiteral("StateScreen") << 1;
    QTest::newRow("4 Discover") << 3 << QStringLiteral("Discover") << QStringLiteral("StepScreen")
                                << 1;
    QTest::newRow("5 Define") << 4 << QStringLiteral("Define") << QStringLiteral("StepScreen") << 2;
    QTest::newRow("6 Frame") << 5 << QStringLiteral("Frame") << QStringLiteral("StepScreen") << 3;
    QTest::newRow("7 Act") << 6 << QStringLiteral("Desired State") << QStringLiteral("StateScreen")
                           << 2;
    QTest::newRow("8 Ideate") << 7 << QStringLiteral("Ideate") << QStringLiteral("StepScreen") << 4;
    QTest::newRow("9 Translate") << 8 << QStringLiteral("Translate") << QStringLiteral("StepScreen")
                                 << 5;
    QTest::newRow("10 Implement") << 9 << QStringLiteral("Implement")
                                  << QStringLiteral("StepScreen") << 6;
    QTest::newRow("11 VOQ Report")
        << 10 << QStringLiteral("VOQ Report") << QStringLiteral("ReportScreen") << 0;
    QTest::newRow("12 About Us") << 11 << QString() << QString() << 0;
    QTest::newRow("13 Contact Us") << 12 << QString() << QString() << 0;
}

void TestDrawer::tap_closesTheDrawerBeforeOpeningItsPage()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QString, className);
    QFETCH(int, target);

    AppFixture app({1280, 800});
    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);
    QPointer<QWidget> row = drawerChildren(drawer).at(index);
    AppFixture::click(row);
    flushDeletes();

    QCOMPARE(drawersIn(app), 0);
    QCOMPARE(app.navigator()->layerAt(0), app.home());
    if (title.isEmpty()) {
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.top(), app.home());
        QVERIFY(app.home()->isVisible());
        return;
    }

    // The page lies directly over the home page: the drawer went first.
    QCOMPARE(app.navigator()->depth(), 2);
    QWidget *page = app.top();
    QCOMPARE(page->objectName(), className);
    QCOMPARE(app.topTitle(), title);
    if (auto *state = qobject_cast<StateScreen *>(page))
        QCOMPARE(state->state(), target);
    if (auto *step = qobject_cast<StepScreen *>(page))
        QCOMPARE(step->step(), target);

    // Closing it shows the home page, with no drawer left over it.
    AppFixture::click(qobject_cast<ui::PageFrame *>(page)->leadingButton());
    flushDeletes();
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(app.top(), app.home());
    QVERIFY(app.home()->isVisible());
    QCOMPARE(drawersIn(app), 0);
}

void TestDrawer::tapOutsideOrBack_closesIt()
{
    AppFixture app({1280, 800});
    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);

    // A tap on the dimmed page beside the panel closes the drawer and opens nothing, even over
    // one of the home page's own buttons.
    QWidget *stateButton = app.home()->findChild<QWidget *>(QStringLiteral("stateButton2"));
    QVERIFY(stateButton);
    const QPoint onButton = drawer->mapFrom(
        &app.window(), stateButton->mapTo(&app.window(), stateButton->rect().center()));
    QVERIFY(!drawer->panel()->geometry().contains(onButton));
    AppFixture::click(drawer, onButton);
    flushDeletes();
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(app.top(), app.home());
    QCOMPARE(drawersIn(app), 0);

    // A tap on the panel itself, off the rows, leaves it open.
    drawer = openDrawer(app);
    QVERIFY(drawer);
    AppFixture::click(drawerChildren(drawer).first());
    QCOMPARE(app.top(), drawer);

    // The back action (Esc) closes it as well, and only it.
    app.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app.window(),
                    Qt::Key_Escape);
    flushDeletes();
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(app.top(), app.home());
    QCOMPARE(drawersIn(app), 0);
    // The home page is never popped.
    QTest::keyClick(&app.window(), Qt::Key_Escape);
    AppFixture::settle();
    QCOMPARE(app.top(), app.home());
}

void TestDrawer::descriptionRow_onAPhoneInLandscapeOnlyCloses()
{
    AppFixture app({844, 390}, /*phone=*/true);
    QWidget *description = part(app.home(), QStringLiteral("descriptionPanel"));
    QVERIFY(!description->isVisible());
    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);
    auto *row = qobject_cast<ui::TextRow *>(drawerChildren(drawer).at(1));
    QVERIFY(row);
    QCOMPARE(row->text(), QStringLiteral("VOQ Description"));
    AppFixture::click(row);
    flushDeletes();
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(app.top(), app.home());
    QVERIFY(!description->isVisible());
    QCOMPARE(drawersIn(app), 0);
}

void TestDrawer::shortWindow_scrollsTheWholeList()
{
    AppFixture app({844, 390});
    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);
    QScrollBar *scroll = drawer->scrollArea()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QWidget *viewport = drawer->scrollArea()->viewport();
    const QList<QWidget *> children = drawerChildren(drawer);
    QWidget *gap = children.first();
    QWidget *last = children.last();
    QCOMPARE(geometryIn(gap, viewport).top(), 0);
    QVERIFY(!viewport->rect().contains(geometryIn(last, viewport)));

    // Scrolled with the wheel to the end: the gap has gone up with the rows, and the last row
    // is wholly in view.
    AppFixture::wheelToEnd(viewport, scroll);
    QCOMPARE(scroll->value(), scroll->maximum());
    QCOMPARE(geometryIn(gap, viewport).top(), -scroll->value());
    QCOMPARE(geometryIn(children.at(1), viewport).top(), 30 - scroll->value());
    QVERIFY(viewport->rect().contains(geometryIn(last, viewport)));

    // And the last row takes its tap where it now is.
    AppFixture::click(last);
    flushDeletes();
    QCOMPARE(app.top(), app.home());
}

void TestDrawer::keyboard_reachesAndActivatesRows()
{
    // A short window, so that reaching a row also means scrolling it into view.
    AppFixture app({844, 390});
    app.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);
    QWidget *viewport = drawer->scrollArea()->viewport();

    // Tab and Shift+Tab reach every row, in order, each shown when it has the focus, and
    // never leave the drawer for the page under it. The drawer opens on its first row, and three
    // full rounds of Tab bring the focus back there before Shift+Tab goes the other way.
    const int rows = kRows - 1;
    QCOMPARE(QApplication::focusWidget(), drawerChildren(drawer).at(1));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QList<ui::TextRow *> reached;
        for (int i = 0; i < 3 * rows; ++i) {
            if (key == Qt::Key_Backtab)
                QTest::keyClick(QApplication::focusWidget(), key);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY2(focus == drawer || drawer->isAncestorOf(focus),
                     qPrintable(focus->objectName() + u' ' + QString::number(i)));
            if (auto *row = qobject_cast<ui::TextRow *>(focus)) {
                QVERIFY2(viewport->rect().contains(geometryIn(row, viewport)),
                         qPrintable(row->text()));
                if (!reached.contains(row))
                    reached.append(row);
            }
            if (key == Qt::Key_Tab)
                QTest::keyClick(focus, key);
        }
        QCOMPARE(reached.size(), kRows - 1);
        const QString first = QStringLiteral("VOQ Description");
        const QString last = QStringLiteral("Contact Us");
        QCOMPARE(reached.first()->text(), key == Qt::Key_Tab ? first : last);
        QCOMPARE(reached.last()->text(), key == Qt::Key_Tab ? last : first);
    }

    // Enter on "Ideate", reached by Tab, activates it like a tap.
    auto *ideate = qobject_cast<ui::TextRow *>(drawerChildren(drawer).at(7));
    QVERIFY(ideate);
    for (int i = 0; i < 3 * kRows && QApplication::focusWidget() != ideate; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ideate);
    QTest::keyClick(ideate, Qt::Key_Return);
    flushDeletes();
    QCOMPARE(app.navigator()->depth(), 2);
    auto *step = app.topAs<StepScreen>();
    QVERIFY(step);
    QCOMPARE(step->step(), 4);
    QCOMPARE(drawersIn(app), 0);
}

void TestDrawer::closing_leavesTowardsTheEdgeItCameFrom()
{
    AppFixture app({1280, 800});
    ui::SideDrawer *drawer = openDrawer(app);
    QVERIFY(drawer);
    const QRect panel = geometryIn(drawer->panel(), &app.window());
    ui::AnimationStyle::ofApplication()->setDuration(200); // Qt's usual pace
    auto restore = qScopeGuard([] { ui::AnimationStyle::ofApplication()->setDuration(0); });
    app.navigator()->pop();
    auto *ghost = app.navigator()->findChild<QWidget *>(QStringLiteral("leavingDrawer"));
    QVERIFY(ghost);
    QCOMPARE(ghost->size(), panel.size());
    // It moves sideways only, out past the leading edge, and is gone once it has left. Every
    // place it is moved to is recorded as it is moved, so a loaded machine whose animation
    // jumps straight to its end is judged on the same moves.
    QList<QPoint> moves{ghost->pos()};
    MoveRecorder recorder(&moves);
    ghost->installEventFilter(&recorder);
    QPointer<QWidget> guard(ghost);
    QVERIFY(QTest::qWaitFor([&] { return !guard; }));
    for (qsizetype i = 1; i < moves.size(); ++i) {
        QCOMPARE(moves.at(i).y(), panel.y());
        QVERIFY(moves.at(i).x() <= moves.at(i - 1).x());
    }
    QVERIFY(moves.last().x() < panel.x());
}

VOQ_TEST_MAIN(TestDrawer)
#include "tst_drawer.moc"
