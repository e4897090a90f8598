// Every page as a screen reader reads it, through the real window: the accessibility tree of each
// page names every control with the right role, no two siblings share a name, texts read as text,
// and a page that opens announces its title.
#include "support/AppFixture.h"
#include "support/FreshRunTest.h"

#include "notes/DataManager.h"
#include "screens/MainScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/Notice.h"
#include "ui/PageFrame.h"
#include "ui/PopupMenu.h"
#include "ui/RaisedButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>

using notes::DataManager;
using screens::StepScreen;

namespace {

// Gives the role label used in the expected "role: name" entries. Any role not listed reads as
// "role" plus the enum's integer value, so an unexpected role still shows up as a mismatch in the
// comparison.
QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
        return QStringLiteral("button");
    case QAccessible::ButtonMenu:
        return QStringLiteral("menu button");
    case QAccessible::MenuItem:
        return QStringLiteral("menu item");
    case QAccessible::EditableText:
        return QStringLiteral("text");
    case QAccessible::StaticText:
        return QStringLiteral("static text");
    case QAccessible::Dialog:
        return QStringLiteral("dialog");
    case QAccessible::Grouping:
        return QStringLiteral("group");
    case QAccessible::PopupMenu:
        return QStringLiteral("menu");
    default:
        return QStringLiteral("role %1").arg(int(role));
    }
}

// What a user can act on or move the keyboard to, as "role: name", and every fault found on the
// way: an unnamed control, or two siblings of one name.
struct Reading {
    // Entries in depth-first tree order, one per control or group, even when its name is empty.
    QStringList controls;
    // Messages that become the failure text; an empty list means the page passed.
    QStringList faults;
};

// Walks the tree depth first from node, without adding node itself. A null or invisible child is
// skipped together with everything under it, because the continue comes before the recursion.
// Duplicate names are checked only among children of one parent, since siblingNames is local to
// each call.
void read(QAccessibleInterface *node, Reading &out)
{
    QStringList siblingNames;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        const QString name = child->text(QAccessible::Name);
        // Empty names are never recorded, so two unnamed siblings do not count as a duplicate; an
        // unnamed control is reported below instead.
        if (!name.isEmpty()) {
            // The check is exact and case-sensitive. A third child with the same name adds one
            // more fault for each repeat.
            if (siblingNames.contains(name))
                out.faults << u"two siblings named " + name;
            siblingNames << name;
        }
        const QAccessible::Role role = child->role();
        // Static text is listed only when its state is focusable, because StaticText is not among
        // these roles.
        const bool interactive = child->state().focusable || role == QAccessible::Button ||
                                 role == QAccessible::ButtonMenu || role == QAccessible::MenuItem;
        const bool grouping = role == QAccessible::Grouping || role == QAccessible::Dialog;
        if (interactive || grouping) {
            if (name.trimmed().isEmpty())
                out.faults << u"unnamed " + roleName(role) + u' ' + child->object()->objectName();
            // The entry is recorded even after a fault, so the list comparison can also report the
            // same control.
            out.controls << roleName(role) + u": " + name;
        }
        // Recurses into every visible child, controls included, so items inside a menu or text
        // inside a group are reached.
        read(child, out);
    }
}

} // namespace

// QtTest pairs each slot ending in _data with the slot of the same name without it, and runs that
// slot once per row. Each test builds its own 1280×720 AppFixture.
class TestAccessibility : public FreshRunTest {
    Q_OBJECT
private Q_SLOTS:
    void tree_namesEveryControlWithItsRole_data();
    void tree_namesEveryControlWithItsRole();
    void texts_readAsText_data();
    void texts_readAsText();
    void report_sectionsAreGroupsHoldingTheirNotes();
    void openingAPage_announcesItsTitle_data();
    void openingAPage_announcesItsTitle();
    void regions_pressFromTheScreenReader();
    void saveFailureNotice_isAnAlertNamedByItsMessage();
};

void TestAccessibility::tree_namesEveryControlWithItsRole_data()
{
    // where is the key handed to openByName; controls holds the expected "role: name" entries, in
    // any order.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("controls");
    const QString b = QStringLiteral("button: ");
    // Editable text boxes have the role EditableText, which roleName reads as "text".
    const QString t = QStringLiteral("text: ");
    // Formatted texts read as text that cannot be edited.
    const QString f = QStringLiteral("static text: ");
    // The home page has 15 entries: the navigation and project controls, the two states and their
    // six steps, the description, and the two state buttons, each with its menu button.
    QTest::newRow("home") << QStringLiteral("home")
                          << QStringList{b + u"Open navigation",
                                         QStringLiteral("menu button: Project: My notes"),
                                         b + u"Current State",
                                         b + u"Discover, step 1",
                                         b + u"Define, step 2",
                                         b + u"Frame, step 3",
                                         b + u"Ideate, step 4",
                                         b + u"Translate, step 5",
                                         b + u"Implement, step 6",
                                         b + u"Desired State",
                                         f + u"VOQ Description",
                                         b + u"Understand (Current State)",
                                         QStringLiteral("menu button: Steps of Understand"),
                                         b + u"Act (Desired State)",
                                         QStringLiteral("menu button: Steps of Act")};
    QTest::newRow("drawer") << QStringLiteral("drawer")
                            << QStringList{
                                   b + u"VOQ Description", b + u"Understand (Current State)",
                                   b + u"Discover",        b + u"Define",
                                   b + u"Frame",           b + u"Act (Desired State)",
                                   b + u"Ideate",          b + u"Translate",
                                   b + u"Implement",       b + u"VOQ Report",
                                   b + u"About Us",        b + u"Contact Us"};
    // The key "menu" makes the test read the popup from visibleMenu() rather than from the
    // window's top layer.
    QTest::newRow("step menu") << QStringLiteral("menu")
                               << QStringList{QStringLiteral("menu item: Ideate"),
                                              QStringLiteral("menu item: Translate"),
                                              QStringLiteral("menu item: Implement")};
    QTest::newRow("current state") << QStringLiteral("state 1")
                                   << QStringList{b + u"Close", f + u"Current State description",
                                                  b + u"Discover", b + u"Define", b + u"Frame"};
    QTest::newRow("desired state")
        << QStringLiteral("state 2")
        << QStringList{b + u"Close", f + u"Desired State description", b + u"Ideate",
                       b + u"Translate", b + u"Implement"};
    // Only the first and last steps are checked. Each step page's description reads as static text
    // named after the step's title.
    for (const auto &[step, title] :
         {std::pair{1, QStringLiteral("Discover")}, std::pair{6, QStringLiteral("Implement")}}) {
        QTest::addRow("step %d", step) << QStringLiteral("step %1").arg(step)
                                       << QStringList{b + u"Close", f + title + u" description",
                                                      b + u"More info", b + u"Add Notes"};
    }
    // The report expects 17 entries: five buttons, then a group and a text box for each of the six
    // steps, for example "group: Define" and "text: Define notes".
    QStringList report{b + u"Close", b + u"Print…", b + u"Save as PDF…", b + u"Save as Markdown…",
                       b + u"Copy report"};
    for (const QString &title :
         {QStringLiteral("Discover"), QStringLiteral("Define"), QStringLiteral("Frame"),
          QStringLiteral("Ideate"), QStringLiteral("Translate"), QStringLiteral("Implement")})
        report << u"group: " + title << t + title + u" notes";
    QTest::newRow("report") << QStringLiteral("report") << report;
    QTest::newRow("notes dialog") << QStringLiteral("dialog")
                                  << QStringList{QStringLiteral("dialog: Ideate"), t + u"Notes",
                                                 b + u"History", b + u"Save", b + u"Cancel"};
}

void TestAccessibility::tree_namesEveryControlWithItsRole()
{
    QFETCH(QString, where);
    QFETCH(QStringList, controls);
    AppFixture app({1280, 720});
    QVERIFY(openByName(app, where));
    // The popup menu is not app.top(), so its tree is read from the visible menu instead.
    QWidget *layer = where == u"menu" ? visibleMenu() : app.top();
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(layer);
    QVERIFY(root);
    Reading reading;
    read(root, reading);
    // Faults are checked first, so a nameless or duplicated control fails with its own message
    // before the lists are compared.
    QVERIFY2(reading.faults.isEmpty(), qPrintable(reading.faults.join(u"; ")));
    // In the order of the tree, which need not be the order of Tab.
    QStringList found = reading.controls;
    QStringList wanted = controls;
    found.sort();
    wanted.sort();
    // Sorted lists still compare with multiplicity, so a control that appears twice fails even if
    // every name is expected.
    QCOMPARE(found, wanted);
    // The window's own tree holds the layer, so a screen reader reaches it from the top.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&app.window());
    // The menu layer is left out of this check.
    if (where != u"menu") {
        QAccessibleInterface *up = root;
        // The walk ends at null if the window is never reached, and the comparison below then
        // fails against the window.
        while (up && up != window)
            up = up->parent();
        QCOMPARE(up, window);
    }
}

void TestAccessibility::texts_readAsText_data()
{
    QTest::addColumn<QString>("where");
    // name is the object name that part() looks up in the top layer; begins is the expected start
    // of the plain text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("begins");
    QTest::newRow("home description") << QStringLiteral("home") << QStringLiteral("description")
                                      << QStringLiteral("VOQ Description");
    QTest::newRow("state text") << QStringLiteral("state 1") << QStringLiteral("stateText")
                                << QStringLiteral("Understand (Current State):");
    QTest::newRow("step text") << QStringLiteral("step 4") << QStringLiteral("stepText")
                               << QStringLiteral("4- Ideate");
}

void TestAccessibility::texts_readAsText()
{
    QFETCH(QString, where);
    QFETCH(QString, name);
    QFETCH(QString, begins);
    AppFixture app({1280, 720});
    QVERIFY(openByName(app, where));
    QWidget *view = part(app.top(), name);
    QVERIFY(view);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    QVERIFY(iface);
    QVERIFY(iface->state().readOnly);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    // The words as they read, without the markup that formats them.
    const QString all = text->text(0, text->characterCount());
    // The failure message shows at most the first 80 characters.
    QVERIFY2(all.startsWith(begins), qPrintable(all.left(80)));
    QVERIFY(!all.contains(u'<'));
}

void TestAccessibility::report_sectionsAreGroupsHoldingTheirNotes()
{
    // Notes are saved before the fixture is built, so the report loads them when it opens.
    DataManager::saveNotes(2, QStringLiteral("Define this"));
    // Markup in notes must read literally, unlike the formatted texts above.
    DataManager::saveNotes(5, QStringLiteral("<b>not bold</b>"));
    AppFixture app({1280, 720});
    QVERIFY(openByName(app, QStringLiteral("report")));
    // Waits until the step-2 box has any characters before all six boxes are compared.
    QVERIFY(AppFixture::waitFor([&] {
        auto *box = part(app.top(), QStringLiteral("notes2"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        return iface && iface->textInterface()->characterCount() > 0;
    }));
    // Indexed by step minus one; steps without saved notes must read as empty.
    const QStringList notes{{}, QStringLiteral("Define this"),     {},
                            {}, QStringLiteral("<b>not bold</b>"), {}};
    for (int step = 1; step <= 6; ++step) {
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(
            part(app.top(), u"section" + QString::number(step)));
        QVERIFY(group);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(
            part(app.top(), u"notes" + QString::number(step)));
        QVERIFY(box);
        // The box is inside its group, read-only, and reads the notes as they were written.
        QAccessibleInterface *up = box;
        // Climbs from the box until it reaches its group or runs out of parents; null fails the
        // comparison.
        while (up && up != group)
            up = up->parent();
        QCOMPARE(up, group);
        QVERIFY(box->state().readOnly);
        QAccessibleTextInterface *text = box->textInterface();
        QCOMPARE(text->text(0, text->characterCount()), notes.at(step - 1));
    }
}

void TestAccessibility::openingAPage_announcesItsTitle_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("title");
    QTest::newRow("step page") << QStringLiteral("step 4") << QStringLiteral("Ideate");
    QTest::newRow("state page") << QStringLiteral("state 2") << QStringLiteral("Desired State");
}

void TestAccessibility::openingAPage_announcesItsTitle()
{
    QFETCH(QString, where);
    QFETCH(QString, title);
    AppFixture app({1280, 720});
    // The window is activated first so that the page can take keyboard focus and focusWidget()
    // reports it.
    app.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    QVERIFY(openByName(app, where));
    // The focus moves into the page, and a screen reader names what it entered on the way: a pane
    // named by the page's title, in a window named by it too.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && app.top()->isAncestorOf(focus));
    QAccessibleInterface *page = nullptr;
    // Starts at the focused widget's parent and stops at the nearest Pane above it, so the focused
    // control itself is never taken as the page.
    for (QAccessibleInterface *up = QAccessible::queryAccessibleInterface(focus)->parent(); up;
         up = up->parent()) {
        if (up->role() == QAccessible::Pane) {
            page = up;
            break;
        }
    }
    QVERIFY(page);
    QCOMPARE(page->text(QAccessible::Name), title);
    // Only the start is compared, so the window title may carry more after the page's title.
    QVERIFY(app.window().windowTitle().startsWith(title));
    // The title itself reads as the text it shows.
    auto *frame = qobject_cast<ui::PageFrame *>(app.top());
    QCOMPARE(QAccessible::queryAccessibleInterface(frame->titleLabel())->text(QAccessible::Name),
             title);
}

void TestAccessibility::regions_pressFromTheScreenReader()
{
    AppFixture app({1280, 720});
    // The Frame region on the home page is pressed through its accessible action, not by a mouse
    // click.
    QAccessibleInterface *region =
        QAccessible::queryAccessibleInterface(part(app.home(), QStringLiteral("region_Frame")));
    QVERIFY(region);
    QAccessibleActionInterface *actions = region->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Opening the page may not be immediate, so the test waits until the top title is "Frame".
    QVERIFY(AppFixture::waitFor([&] { return app.topTitle() == u"Frame"; }));

    // A step menu opens from its button's menu action too.
    app.navigator()->pop();
    AppFixture::settle();
    QAccessibleInterface *icon = QAccessible::queryAccessibleInterface(
        part(app.home()->stateButton(2), QStringLiteral("menuIcon")));
    QVERIFY(icon);
    QCOMPARE(icon->role(), QAccessible::ButtonMenu);
    icon->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(AppFixture::waitFor([] { return visibleMenu() != nullptr; }));
}

void TestAccessibility::saveFailureNotice_isAnAlertNamedByItsMessage()
{
    AppFixture app({1280, 720});
    QVERIFY(openByName(app, QStringLiteral("step 4")));
    const QString message = QString::fromUtf8(MyApp::kSaveFailedText);
    // The notice is shown directly, with the message used when saving fails, rather than by making
    // a save fail.
    app.navigator()->showNotice(message);
    AppFixture::settle();
    // The notice is expected to be an alert whose accessible name is the full message, and to be
    // visible once events have settled.
    QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(app.navigator()->notice());
    QVERIFY(notice);
    QCOMPARE(notice->role(), QAccessible::AlertMessage);
    QCOMPARE(notice->text(QAccessible::Name), message);
    QVERIFY(!notice->state().invisible);
    // Its dismiss control is a named button beside it in the window's tree.
    QAccessibleInterface *dismiss =
        QAccessible::queryAccessibleInterface(app.navigator()->notice()->dismissButton());
    QCOMPARE(dismiss->role(), QAccessible::Button);
    // The dismiss control must be a button named "Close".
    QCOMPARE(dismiss->text(QAccessible::Name), QStringLiteral("Close"));
}

VOQ_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
