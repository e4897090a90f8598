// The app with the keyboard alone, through the real window: Tab and Shift+Tab over every page in
// reading order, Enter and Space doing what a click does, the focus going into what opens and back
// to what opened it, the ring that shows where it is, and the keys of the menus and the dialog.
#include "support/AppFixture.h"
#include "support/FreshRunTest.h"
#include "support/HomeTabOrder.h"

#include "notes/DataManager.h"
#include "screens/MainScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/HtmlView.h"
#include "ui/InteractionLook.h"
#include "ui/PageFrame.h"
#include "ui/PopupMenu.h"
#include "ui/RaisedButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>

using notes::DataManager;
using screens::StepScreen;

namespace {

// What a screen reader calls the control with the focus; empty when nothing has it.
QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return {};
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus);
    return iface ? iface->text(QAccessible::Name) : focus->objectName();
}

// What is on top, as a user would name it: the page by its title, an overlay or a menu by what it
// is.
QString onTop(const AppFixture &app)
{
    if (visibleMenu())
        return QStringLiteral("menu");
    if (auto *page = qobject_cast<ui::PageFrame *>(app.top()))
        return page->title();
    return app.top()->objectName();
}

void press(int key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    AppFixture::settle();
}

// Tabs until the control named `name` has the focus; false when a full round never reaches it.
[[nodiscard]] bool tabTo(const QString &name)
{
    for (int i = 0; i < 40; ++i) {
        if (focusName() == name)
            return true;
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return false;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return focusName() == name;
}

// The focus ring's two lines where they cross the top edge of `control`, in the window's
// picture: the dark one outside, the light one inside.
bool ringShows(QWidget *control)
{
    int top = 0;
    if (auto *button = qobject_cast<ui::RaisedButton *>(control))
        top = button->shapeRect().top();
    const QImage picture = control->window()->grab().toImage();
    const qreal dpr = picture.devicePixelRatio();
    auto near = [&](int y, const QColor &wanted) {
        const QPoint at = control->mapTo(control->window(), QPoint(control->width() / 2, y));
        const QColor c = picture.pixelColor((QPointF(at) * dpr).toPoint());
        return qAbs(c.red() - wanted.red()) < 40 && qAbs(c.green() - wanted.green()) < 40 &&
               qAbs(c.blue() - wanted.blue()) < 40;
    };
    return near(top + 1, ui::FocusRing::kOuter) && near(top + 3, ui::FocusRing::kInner);
}

} // namespace

class TestKeyboard : public FreshRunTest {
    Q_OBJECT
private Q_SLOTS:
    void tab_visitsEveryControlOnceInReadingOrder_data();
    void tab_visitsEveryControlOnceInReadingOrder();
    void enterAndSpace_doWhatAClickDoes_data();
    void enterAndSpace_doWhatAClickDoes();
    void focus_goesIntoWhatOpensAndBackToItsOpener_data();
    void focus_goesIntoWhatOpensAndBackToItsOpener();
    void focus_showsNoRingAfterAClick();
    void focus_afterADrawerRowGoesBackToWhatOpenedTheDrawer();
    void stepMenu_opensFromItsKeysAndChoosesWithArrowsAndEnter_data();
    void stepMenu_opensFromItsKeysAndChoosesWithArrowsAndEnter();
    void drawerKeys_openTheDrawerOnTheHomePageOnly_data();
    void drawerKeys_openTheDrawerOnTheHomePageOnly();
    void description_scrollsWithTheKeysOnceFocused_data();
    void description_scrollsWithTheKeysOnceFocused();
    void notesDialog_ctrlEnterSavesEnterAddsALine();
    void questions_enterTakesTheDefaultEscCancels_data();
    void questions_enterTakesTheDefaultEscCancels();
};

namespace {
// The window takes the keyboard as a desktop hands it over when the window is clicked.
[[nodiscard]] bool activate(AppFixture &app)
{
    app.window().activateWindow();
    return QTest::qWaitForWindowActive(&app.window());
}
} // namespace

void TestKeyboard::tab_visitsEveryControlOnceInReadingOrder_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("order");
    const QSize desktop(1280, 720);
    QTest::newRow("home") << QStringLiteral("home") << desktop << homeTabOrder();
    QTest::newRow("home, portrait") << QStringLiteral("home") << QSize(720, 1280) << homeTabOrder();
    // On a phone held sideways the description is not there, and Tab passes it by.
    QStringList phone = homeTabOrder();
    phone.removeAll(QStringLiteral("VOQ Description"));
    QTest::newRow("home, phone sideways") << QStringLiteral("phone") << QSize(844, 390) << phone;
    QTest::newRow("drawer")
        << QStringLiteral("drawer") << desktop
        << QStringList{
               QStringLiteral("VOQ Description"), QStringLiteral("Understand (Current State)"),
               QStringLiteral("Discover"),        QStringLiteral("Define"),
               QStringLiteral("Frame"),           QStringLiteral("Act (Desired State)"),
               QStringLiteral("Ideate"),          QStringLiteral("Translate"),
               QStringLiteral("Implement"),       QStringLiteral("VOQ Report"),
               QStringLiteral("About Us"),        QStringLiteral("Contact Us")};
    QTest::newRow("current state")
        << QStringLiteral("state 1") << desktop
        << QStringList{QStringLiteral("Close"), QStringLiteral("Current State description"),
                       QStringLiteral("Discover"), QStringLiteral("Define"),
                       QStringLiteral("Frame")};
    const QStringList desired{QStringLiteral("Close"), QStringLiteral("Desired State description"),
                              QStringLiteral("Ideate"), QStringLiteral("Translate"),
                              QStringLiteral("Implement")};
    QTest::newRow("desired state") << QStringLiteral("state 2") << desktop << desired;
    // The smallest landscape window: the row of buttons is wider than the window, and the page
    // scrolls each one into view as Tab reaches it.
    QTest::newRow("desired state, narrow")
        << QStringLiteral("state 2") << QSize(400, 360) << desired;
    QTest::newRow("desired state, portrait")
        << QStringLiteral("state 2") << QSize(720, 1280) << desired;
    // Landscape puts the text left of the picture, portrait under it; the text comes first in both.
    const QStringList ideate{QStringLiteral("Close"), QStringLiteral("Ideate description"),
                             QStringLiteral("More info"), QStringLiteral("Add Notes")};
    QTest::newRow("step") << QStringLiteral("step 4") << desktop << ideate;
    QTest::newRow("step, portrait") << QStringLiteral("step 4") << QSize(720, 1280) << ideate;
    QTest::newRow("step, narrow") << QStringLiteral("step 4") << QSize(400, 360) << ideate;
    QTest::newRow("report")
        << QStringLiteral("report") << desktop
        << QStringList{QStringLiteral("Close"),          QStringLiteral("Print…"),
                       QStringLiteral("Save as PDF…"),   QStringLiteral("Save as Markdown…"),
                       QStringLiteral("Copy report"),    QStringLiteral("Discover notes"),
                       QStringLiteral("Define notes"),   QStringLiteral("Frame notes"),
                       QStringLiteral("Ideate notes"),   QStringLiteral("Translate notes"),
                       QStringLiteral("Implement notes")};
    // The dialog itself first, so the input waits to be chosen.
    QTest::newRow("notes dialog") << QStringLiteral("dialog") << desktop
                                  << QStringList{QStringLiteral("Ideate"), QStringLiteral("Notes"),
                                                 QStringLiteral("History"), QStringLiteral("Save"),
                                                 QStringLiteral("Cancel")};
    QTest::newRow("step menu") << QStringLiteral("menu") << desktop
                               << QStringList{QStringLiteral("Ideate"), QStringLiteral("Translate"),
                                              QStringLiteral("Implement")};
}

void TestKeyboard::tab_visitsEveryControlOnceInReadingOrder()
{
    QFETCH(QString, where);
    QFETCH(QSize, size);
    QFETCH(QStringList, order);
    const bool phone = where == u"phone";
    AppFixture app(size, phone);
    QVERIFY(activate(app));
    QVERIFY(openByName(app, phone ? QStringLiteral("home") : where));
    if (where == u"menu") {
        // A menu opened by a click waits for a key before an entry shows the focus.
        press(Qt::Key_Down);
    } else if (where == u"home" || phone) {
        // A window just opened keeps the keys on the page itself: the first Tab lands on the
        // page's first control.
        QVERIFY(QApplication::focusWidget() == app.home());
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), order.first());
        QVERIFY2(ringShows(QApplication::focusWidget()), qPrintable(focusName()));
    } else {
        // What opens puts its first control under the keys.
        QCOMPARE(focusName(), order.first());
    }

    const QString onTopBefore = onTop(app);

    // Tab walks the order and comes round to the start; each control reached by Tab shows it has
    // the keys.
    QStringList reached;
    for (int i = 0; i < order.size(); ++i) {
        reached << focusName();
        QVERIFY2(i == 0 || ringShows(QApplication::focusWidget()), qPrintable(focusName()));
        press(Qt::Key_Tab);
    }
    QCOMPARE(reached, order);
    QCOMPARE(focusName(), order.first());
    QVERIFY2(ringShows(QApplication::focusWidget()), qPrintable(focusName()));

    // Shift+Tab walks it back.
    QStringList back;
    for (int i = 0; i < order.size(); ++i) {
        press(Qt::Key_Backtab);
        back.prepend(focusName());
    }
    QCOMPARE(back, order);
    // Walking opened and closed nothing.
    QCOMPARE(onTop(app), where == u"menu" ? QStringLiteral("menu") : onTopBefore);
}

void TestKeyboard::enterAndSpace_doWhatAClickDoes_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    // What is on top afterwards, and how deep the stack is.
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("depth");
    const int enter = Qt::Key_Return;
    const int space = Qt::Key_Space;
    QTest::newRow("region, current state")
        << QStringLiteral("home") << QStringLiteral("Current State") << enter
        << QStringLiteral("Current State") << 2;
    QTest::newRow("region, a step") << QStringLiteral("home") << QStringLiteral("Ideate, step 4")
                                    << int(Qt::Key_Enter) << QStringLiteral("Ideate") << 2;
    QTest::newRow("region, desired state, by Space")
        << QStringLiteral("home") << QStringLiteral("Desired State") << space
        << QStringLiteral("Desired State") << 2;
    QTest::newRow("state button") << QStringLiteral("home")
                                  << QStringLiteral("Understand (Current State)") << enter
                                  << QStringLiteral("Current State") << 2;
    QTest::newRow("state button, by Space")
        << QStringLiteral("home") << QStringLiteral("Act (Desired State)") << space
        << QStringLiteral("Desired State") << 2;
    QTest::newRow("menu icon") << QStringLiteral("home") << QStringLiteral("Steps of Act") << enter
                               << QStringLiteral("menu") << 1;
    QTest::newRow("drawer control") << QStringLiteral("home") << QStringLiteral("Open navigation")
                                    << enter << QStringLiteral("drawer") << 2;
    QTest::newRow("drawer row") << QStringLiteral("drawer") << QStringLiteral("VOQ Report") << enter
                                << QStringLiteral("VOQ Report") << 2;
    QTest::newRow("drawer row that only closes")
        << QStringLiteral("drawer") << QStringLiteral("About Us") << space
        << QStringLiteral("VOQ App") << 1;
    QTest::newRow("state page button") << QStringLiteral("state 2") << QStringLiteral("Translate")
                                       << enter << QStringLiteral("Translate") << 3;
    QTest::newRow("close") << QStringLiteral("state 1") << QStringLiteral("Close") << enter
                           << QStringLiteral("VOQ App") << 1;
    QTest::newRow("more info does nothing")
        << QStringLiteral("step 4") << QStringLiteral("More info") << enter
        << QStringLiteral("Ideate") << 2;
    QTest::newRow("add notes") << QStringLiteral("step 4") << QStringLiteral("Add Notes") << enter
                               << QStringLiteral("notesDialog") << 3;
    QTest::newRow("report close, by Space") << QStringLiteral("report") << QStringLiteral("Close")
                                            << space << QStringLiteral("VOQ App") << 1;
    QTest::newRow("dialog cancel") << QStringLiteral("dialog") << QStringLiteral("Cancel") << enter
                                   << QStringLiteral("Ideate") << 2;
    QTest::newRow("dialog save") << QStringLiteral("dialog") << QStringLiteral("Save") << space
                                 << QStringLiteral("Ideate") << 2;
}

void TestKeyboard::enterAndSpace_doWhatAClickDoes()
{
    QFETCH(QString, where);
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, then);
    QFETCH(int, depth);

    // The click, in a window of its own.
    QString clicked;
    int clickedDepth = 0;
    {
        AppFixture app({1280, 720});
        QVERIFY(activate(app));
        QVERIFY(openByName(app, where));
        QVERIFY(tabTo(control));
        AppFixture::click(QApplication::focusWidget());
        QVERIFY(AppFixture::waitFor([&] { return onTop(app) == then; }));
        clicked = onTop(app);
        clickedDepth = app.navigator()->depth();
        if (ui::PopupMenu *menu = visibleMenu())
            menu->close();
    }
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    QVERIFY(openByName(app, where));
    QVERIFY(tabTo(control));
    press(key);
    QVERIFY2(AppFixture::waitFor([&] { return onTop(app) == then; }), qPrintable(onTop(app)));
    QCOMPARE(onTop(app), clicked);
    QCOMPARE(app.navigator()->depth(), clickedDepth);
    QCOMPARE(app.navigator()->depth(), depth);
}

void TestKeyboard::focus_goesIntoWhatOpensAndBackToItsOpener_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("closeKey");
    QTest::newRow("step page from a region")
        << QStringLiteral("home") << QStringLiteral("Ideate, step 4") << QStringLiteral("Close")
        << int(Qt::Key_Escape);
    QTest::newRow("state page from its button, closed by its cross")
        << QStringLiteral("home") << QStringLiteral("Act (Desired State)")
        << QStringLiteral("Close") << int(Qt::Key_Return);
    QTest::newRow("drawer") << QStringLiteral("home") << QStringLiteral("Open navigation")
                            << QStringLiteral("VOQ Description") << int(Qt::Key_Escape);
    QTest::newRow("step page over a state page")
        << QStringLiteral("state 1") << QStringLiteral("Frame") << QStringLiteral("Close")
        << int(Qt::Key_Escape);
    QTest::newRow("notes dialog") << QStringLiteral("step 2") << QStringLiteral("Add Notes")
                                  << QStringLiteral("Define") << int(Qt::Key_Escape);
}

void TestKeyboard::focus_goesIntoWhatOpensAndBackToItsOpener()
{
    QFETCH(QString, where);
    QFETCH(QString, opener);
    QFETCH(QString, first);
    QFETCH(int, closeKey);
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    QVERIFY(openByName(app, where));
    QVERIFY(tabTo(opener));
    QWidget *openerWidget = QApplication::focusWidget();
    const int depth = app.navigator()->depth();

    press(Qt::Key_Return);
    QVERIFY(AppFixture::waitFor([&] { return app.navigator()->depth() == depth + 1; }));
    QCOMPARE(focusName(), first);
    QVERIFY(app.top()->isAncestorOf(QApplication::focusWidget()));
    // Opened by a key, it shows at once where the keys are.
    QVERIFY(ringShows(QApplication::focusWidget()));

    press(closeKey);
    QCOMPARE(app.navigator()->depth(), depth);
    QCOMPARE(QApplication::focusWidget(), openerWidget);
    QVERIFY(ringShows(openerWidget));
}

void TestKeyboard::focus_afterADrawerRowGoesBackToWhatOpenedTheDrawer()
{
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    QVERIFY(tabTo(QStringLiteral("Open navigation")));
    QWidget *drawerControl = QApplication::focusWidget();
    press(Qt::Key_Return);
    QCOMPARE(onTop(app), QStringLiteral("drawer"));
    QVERIFY(tabTo(QStringLiteral("Ideate")));
    // The row closes the drawer, and goes with it, before the page opens over the home page.
    press(Qt::Key_Return);
    QCOMPARE(app.topTitle(), QStringLiteral("Ideate"));
    QCOMPARE(app.navigator()->depth(), 2);
    QCOMPARE(focusName(), QStringLiteral("Close"));
    press(Qt::Key_Escape);
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(QApplication::focusWidget(), drawerControl);
    QVERIFY(ringShows(drawerControl));
}

void TestKeyboard::focus_showsNoRingAfterAClick()
{
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    // The keyboard was used a moment ago, then the mouse opens a page.
    QVERIFY(tabTo(QStringLiteral("Ideate, step 4")));
    AppFixture::click(part(app.home(), QStringLiteral("region_Ideate")));
    QCOMPARE(app.topTitle(), QStringLiteral("Ideate"));
    QCOMPARE(focusName(), QStringLiteral("Close"));
    QVERIFY(!ringShows(QApplication::focusWidget()));
    // The next Tab shows it.
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Ideate description"));
    QVERIFY(ringShows(QApplication::focusWidget()));
}

void TestKeyboard::stepMenu_opensFromItsKeysAndChoosesWithArrowsAndEnter_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("entries");
    const QStringList understand{QStringLiteral("Discover"), QStringLiteral("Define"),
                                 QStringLiteral("Frame")};
    const QStringList act{QStringLiteral("Ideate"), QStringLiteral("Translate"),
                          QStringLiteral("Implement")};
    QTest::newRow("Alt+Down on the state button")
        << QStringLiteral("Act (Desired State)") << int(Qt::Key_Down) << int(Qt::AltModifier)
        << act;
    QTest::newRow("Menu key on the state button")
        << QStringLiteral("Understand (Current State)") << int(Qt::Key_Menu) << 0 << understand;
    QTest::newRow("Alt+Down on the icon")
        << QStringLiteral("Steps of Understand") << int(Qt::Key_Down) << int(Qt::AltModifier)
        << understand;
    QTest::newRow("Menu key on the icon")
        << QStringLiteral("Steps of Act") << int(Qt::Key_Menu) << 0 << act;
    QTest::newRow("Space on the icon")
        << QStringLiteral("Steps of Act") << int(Qt::Key_Space) << 0 << act;
}

void TestKeyboard::stepMenu_opensFromItsKeysAndChoosesWithArrowsAndEnter()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, entries);
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    QVERIFY(tabTo(from));
    QWidget *opener = QApplication::focusWidget();

    // Esc closes it without a choice, and the keys are back where they were.
    press(key, Qt::KeyboardModifiers(modifiers));
    QVERIFY(visibleMenu());
    QCOMPARE(focusName(), entries.at(0));
    QVERIFY(ringShows(QApplication::focusWidget()));
    press(Qt::Key_Escape);
    QVERIFY(AppFixture::waitFor([] { return visibleMenu() == nullptr; }));
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(QApplication::focusWidget(), opener);

    // The arrows move, round the ends too; Enter chooses.
    press(key, Qt::KeyboardModifiers(modifiers));
    QVERIFY(visibleMenu());
    press(Qt::Key_Up);
    QCOMPARE(focusName(), entries.at(2));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(focusName(), entries.at(1));
    press(Qt::Key_Return);
    QVERIFY(AppFixture::waitFor([] { return visibleMenu() == nullptr; }));
    QCOMPARE(app.topTitle(), entries.at(1));
    QCOMPARE(focusName(), QStringLiteral("Close"));

    // Closing the step page gives the keys back to the button or icon the menu came from.
    press(Qt::Key_Escape);
    QCOMPARE(app.navigator()->depth(), 1);
    QCOMPARE(QApplication::focusWidget(), opener);
}

void TestKeyboard::drawerKeys_openTheDrawerOnTheHomePageOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F10") << int(Qt::Key_F10);
    QTest::newRow("Menu key") << int(Qt::Key_Menu);
}

void TestKeyboard::drawerKeys_openTheDrawerOnTheHomePageOnly()
{
    QFETCH(int, key);
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    // From anywhere on the home page but the state buttons, whose menus the Menu key opens.
    QVERIFY(tabTo(QStringLiteral("VOQ Description")));
    press(key);
    QCOMPARE(onTop(app), QStringLiteral("drawer"));
    QCOMPARE(focusName(), QStringLiteral("VOQ Description"));
    QCOMPARE(app.top()->objectName(), QStringLiteral("drawer"));
    // Pressed again in the drawer, it opens no second drawer.
    press(key);
    QCOMPARE(app.navigator()->depth(), 2);
    press(Qt::Key_Escape);
    QCOMPARE(app.navigator()->depth(), 1);

    // A step page has no drawer.
    QVERIFY(tabTo(QStringLiteral("Frame, step 3")));
    press(Qt::Key_Return);
    QCOMPARE(app.topTitle(), QStringLiteral("Frame"));
    press(key);
    QCOMPARE(app.navigator()->depth(), 2);
    QCOMPARE(app.topTitle(), QStringLiteral("Frame"));
}

void TestKeyboard::description_scrollsWithTheKeysOnceFocused_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    // A window small enough for the text to overflow its box.
    QTest::addColumn<QSize>("size");
    QTest::newRow("home description")
        << QStringLiteral("home") << QStringLiteral("description") << QSize(800, 450);
    QTest::newRow("step text") << QStringLiteral("step 1") << QStringLiteral("stepText")
                               << QSize(450, 500);
    QTest::newRow("state text") << QStringLiteral("state 2") << QStringLiteral("stateText")
                                << QSize(800, 450);
}

void TestKeyboard::description_scrollsWithTheKeysOnceFocused()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(QSize, size);
    AppFixture app(size);
    QVERIFY(activate(app));
    QVERIFY(openByName(app, where));
    auto *view = part<ui::HtmlView>(app.top(), text);
    QVERIFY(view);
    const QScrollBar *bar = view->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the text fits; the window is not small enough");
    QVERIFY(tabTo(view->accessibleName()));
    QCOMPARE(bar->value(), 0);

    press(Qt::Key_Down);
    const int line = bar->value();
    QVERIFY(line > 0);
    press(Qt::Key_PageDown);
    QVERIFY(bar->value() > line);
    press(Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    press(Qt::Key_PageUp);
    QVERIFY(bar->value() < bar->maximum());
    press(Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    // The keys only scroll: nothing opened or closed, and the focus stayed on the text.
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(app.navigator()->depth(), where == u"home" ? 1 : 2);
}

void TestKeyboard::notesDialog_ctrlEnterSavesEnterAddsALine()
{
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    QVERIFY(openByName(app, QStringLiteral("step 4")));
    QVERIFY(tabTo(QStringLiteral("Add Notes")));
    press(Qt::Key_Return);
    QVERIFY(AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }));
    QVERIFY(tabTo(QStringLiteral("Notes")));
    auto *input = qobject_cast<ui::GrowingTextEdit *>(QApplication::focusWidget());
    QVERIFY(input);
    QTest::keyClicks(input, QStringLiteral("first"));
    press(Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("second"));
    QCOMPARE(app.navigator()->depth(), 3);
    QCOMPARE(input->text(), QStringLiteral("first\nsecond"));

    press(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(app.navigator()->depth(), 2);
    QCOMPARE(focusName(), QStringLiteral("Add Notes"));
    auto saved = DataManager::getSavedNotes(4);
    QVERIFY(finishes(saved));
    QCOMPARE(saved.result(), QStringLiteral("first\nsecond"));

    // Esc leaves what was typed unsaved.
    press(Qt::Key_Return);
    QVERIFY(AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }));
    QVERIFY(tabTo(QStringLiteral("Notes")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" third"));
    press(Qt::Key_Escape);
    QCOMPARE(app.navigator()->depth(), 2);
    auto after = DataManager::getSavedNotes(4);
    QVERIFY(finishes(after));
    QCOMPARE(after.result(), QStringLiteral("first\nsecond"));
}

void TestKeyboard::questions_enterTakesTheDefaultEscCancels_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus"); // what has the focus as the question opens
    QTest::addColumn<bool>("taken");    // whether the key took the default action
    const struct {
        const char *question;
        const char *focus;
    } questions[] = {
        {"save question", "Save"},
        {"could not be opened", "OK"},
        {"new project", "Name"},
    };
    for (const auto &q : questions) {
        const QString question = QString::fromLatin1(q.question);
        const QString focus = QString::fromLatin1(q.focus);
        QTest::addRow("%s, Enter", q.question) << question << int(Qt::Key_Return) << focus << true;
        QTest::addRow("%s, keypad Enter", q.question)
            << question << int(Qt::Key_Enter) << focus << true;
        QTest::addRow("%s, Esc", q.question) << question << int(Qt::Key_Escape) << focus << false;
    }
    // Space presses the button that has the focus.
    QTest::newRow("save question, Space")
        << QStringLiteral("save question") << int(Qt::Key_Space) << QStringLiteral("Save") << true;
    QTest::newRow("could not be opened, Space")
        << QStringLiteral("could not be opened") << int(Qt::Key_Space) << QStringLiteral("OK")
        << true;
}

void TestKeyboard::questions_enterTakesTheDefaultEscCancels()
{
    QFETCH(QString, question);
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(bool, taken);
    // A new project is offered in Documents, or the home folder where there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString made = QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath())
                             .filePath(QStringLiteral("Keys.voq"));
    QFile::remove(made);
    AppFixture app({1280, 720});
    QVERIFY(activate(app));
    if (question == u"save question") {
        QVERIFY(openByName(app, QStringLiteral("step 3")));
        QVERIFY(tabTo(QStringLiteral("Add Notes")));
        press(Qt::Key_Return);
        QVERIFY(AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }));
        QVERIFY(tabTo(QStringLiteral("Notes")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("unsaved words"));
        QVERIFY(!app.window().close());
        AppFixture::settle();
        QCOMPARE(app.top()->objectName(), QStringLiteral("savePrompt"));
        // What is at stake, under the question.
        QCOMPARE(shownText(app.top()->findChild<QLabel *>(QStringLiteral("message"))),
                 QStringLiteral("You typed notes on Frame that are not saved."));
    } else if (question == u"could not be opened") {
        const QString bad = QDir::home().filePath(QStringLiteral("bad.voq"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a project");
        file.close();
        press(Qt::Key_Tab);
        app.window().openProjectFile(bad);
        AppFixture::settle();
        QCOMPARE(app.top()->objectName(), QStringLiteral("projectProblem"));
    } else {
        press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(app.top()->objectName(), QStringLiteral("newProjectDialog"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Keys"));
    }
    QCOMPARE(focusName(), focus);
    // A button that has the focus as a question opens after a key wears the ring.
    if (qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
        QVERIFY(ringShows(QApplication::focusWidget()));

    press(key);
    if (question == u"save question") {
        if (taken) {
            QTRY_VERIFY(!app.window().isVisible());
        } else {
            QCOMPARE(app.top()->objectName(), QStringLiteral("notesDialog"));
            QVERIFY(app.window().isVisible());
        }
        auto stored = DataManager::getSavedNotes(3);
        QVERIFY(finishes(stored));
        QCOMPARE(stored.result(), taken ? QStringLiteral("unsaved words") : QString());
    } else {
        QCOMPARE(app.top(), app.home());
        if (question == u"new project")
            QCOMPARE(QFile::exists(made), taken);
    }
    QFile::remove(made);
}

VOQ_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
