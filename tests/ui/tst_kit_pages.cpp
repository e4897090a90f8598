// The widget kit's page stack and its overlays: pages pushed and popped, the layers above them,
// where the keyboard goes, and what closes them.
#include "support/KitTest.h"

#include "ui/AlertDialog.h"
#include "ui/FormAlert.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/ImageView.h"
#include "ui/LayeredBox.h"
#include "ui/Navigator.h"
#include "ui/OverlayLayer.h"
#include "ui/PageFrame.h"
#include "ui/PopupMenu.h"
#include "ui/TextRow.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Scrim colour each Overlay hands to its base class; the pop test reads it back through
// scrimColor() to see it kept as given.
const QColor kScrim(0, 0, 0, 100);
// Place of the surface in the overlay's coordinates, which are the navigator's too once the
// overlay fills nav.rect(); QRect edges are inclusive, so it spans x 100 to 299 and y 80 to 199,
// and the press rows are measured against those edges.
const QRect kSurface(100, 80, 200, 120);

// The least overlay: a surface of a fixed place with two buttons on it.
class Overlay : public ui::OverlayLayer {
public:
    // focusKeptInside goes straight to setFocusKeptInside, so one class serves both rows of the
    // keyboard test.
    explicit Overlay(bool focusKeptInside = false)
        : OverlayLayer(kScrim)
    {
        auto *surface = new QWidget(this);
        surface->setGeometry(kSurface);
        // The surface is the area a press may land on without popping the overlay; surfaceRect()
        // must answer kSurface.
        setSurface(surface);
        setFocusKeptInside(focusKeptInside);
        // Two buttons give Tab a second stop inside the surface; the keyboard test looks them up
        // as inside0 and inside1. In surface coordinates the first spans x 10 to 59, the second x
        // 70 to 119, both y 10 to 39.
        for (int i = 0; i < 2; ++i) {
            auto *button = new QPushButton(QStringLiteral("b%1").arg(i), surface);
            button->setObjectName(QStringLiteral("inside%1").arg(i));
            button->setGeometry(10 + 60 * i, 10, 50, 30);
        }
    }
};

// A form alert "Rename" in a window of its own, counting what it accepts; its fields are added
// before it is pushed.
struct FormOnStack {
    // Declared before nav, because members are built in declaration order and nav's initialiser
    // reads home.
    QWidget *home = new QWidget;
    ui::Navigator nav{home};
    // Made without a parent and pushed only in push(), so a test can add fields and connect to
    // them first.
    ui::FormAlert *form = new ui::FormAlert(QStringLiteral("Rename"), QStringLiteral("Rename"));
    // Counts accepted signals; tests bind a const reference to it and read the live value after
    // each key.
    int accepted = 0;

    FormOnStack()
    {
        // Shown at once, so each test can wait for the window to become active before it checks
        // where the keyboard went.
        nav.resize(500, 400);
        nav.show();
        // The lambda captures this, so the struct must stay where it was built for as long as the
        // form can emit accepted.
        QObject::connect(form, &ui::FormAlert::accepted, [this] { ++accepted; });
    }
    void push()
    {
        // As an overlay the form leaves home in sight below it.
        nav.push(form, ui::Navigator::LayerKind::Overlay);
        // Lets queued events run, so the focus has landed before a test asks
        // QApplication::focusWidget().
        kittest::settle();
    }
};

} // namespace

class TestKitPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Walks one stack through a push, an overlay, Escape, the leading control and pops on a stack
    // holding only home.
    void navigator_pushPopAndBack()
    {
        auto *home = new ui::PageFrame;
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QCOMPARE(nav.top(), home);

        auto *page = new ui::PageFrame;
        page->setLeading(ui::PageFrame::Leading::Close);
        // QPointer turns null when the page is deleted, so the later checks never touch a freed
        // widget.
        QPointer<ui::PageFrame> pageGuard(page);
        nav.push(page);
        QCOMPARE(nav.top(), page);
        // A pushed page fills the navigator.
        QCOMPARE(page->geometry(), nav.rect());
        // The covered page stays alive (only hidden while an opaque page covers it).
        QVERIFY(!home->isVisible());

        auto *overlay = new QWidget;
        nav.push(overlay, ui::Navigator::LayerKind::Overlay);
        QVERIFY(page->isVisible()); // an overlay leaves the page below in sight
        // of() finds the stack from any layer pushed onto it.
        QCOMPARE(ui::Navigator::of(overlay), &nav);

        // Escape pops only the top layer, the overlay, and leaves the page.
        QTest::keyClick(&nav, Qt::Key_Escape);
        QCOMPARE(nav.top(), page);
        // The Close leading control pops its own page.
        kittest::click(page->leadingButton());
        QCOMPARE(nav.top(), home);
        QVERIFY(home->isVisible());
        // A popped page no longer finds the stack, even before it is deleted.
        QVERIFY(!pageGuard || !ui::Navigator::of(pageGuard));
        // Deletion is deferred, so QTRY_VERIFY spins the event loop until the guard goes null.
        QTRY_VERIFY(!pageGuard);

        // With only home left, neither pop() nor Escape removes it: the depth stays 1.
        nav.pop();
        QTest::keyClick(&nav, Qt::Key_Escape);
        QCOMPARE(nav.top(), home);
        QCOMPARE(nav.depth(), 1);
    }

    void pageFrame_trailingActionsAnswerTheirKeysOnlyOnTop()
    {
        // A PageFrame as home, so the page pushed above it covers one of its own kind.
        ui::Navigator nav(new ui::PageFrame);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto *page = new ui::PageFrame;
        page->setTitle(QStringLiteral("Title"));
        page->setLeading(ui::PageFrame::Leading::Close);
        // Only the first action gets a key, Ctrl+K; the second shows that without one the tooltip
        // carries the name alone.
        ui::IconButton *first =
            page->addTrailingAction(ui::Icons::copy(Qt::white), QStringLiteral("First"),
                                    QKeySequence(Qt::CTRL | Qt::Key_K));
        ui::IconButton *second =
            page->addTrailingAction(ui::Icons::print(Qt::white), QStringLiteral("Second"));
        nav.push(page);
        kittest::settle();

        // trailingActions() keeps the order of adding.
        QCOMPARE(page->trailingActions(), (QList<ui::IconButton *>{first, second}));
        // The tooltip tells the keys where there are some.
        QCOMPARE(first->toolTip(), QStringLiteral("First (Ctrl+K)"));
        QCOMPARE(first->accessibleName(), QStringLiteral("First"));
        QCOMPARE(second->toolTip(), QStringLiteral("Second"));
        QCOMPARE(second->accessibleName(), QStringLiteral("Second"));
        // After the title, in the order added, the last as far from the trailing edge as the
        // close control from the leading one.
        QWidget *bar = page->titleBar();
        // Both rectangles in the title bar's coordinates, so they compare with its width and with
        // the title and the leading control.
        const QRect a = kittest::geometryIn(first, bar);
        const QRect b = kittest::geometryIn(second, bar);
        QVERIFY(a.left() > kittest::geometryIn(page->titleLabel(), bar).left());
        QVERIFY(b.left() >= a.right());
        // The second action's centre mirrors the leading control's: with a bar 400 wide and the
        // control centred at x 24, the action must be centred at x 376.
        QCOMPARE(bar->width() - QRectF(b).center().x(),
                 QRectF(kittest::geometryIn(page->leadingButton(), bar)).center().x());

        QSignalSpy clicked(first, &QAbstractButton::clicked);
        // Sent to the navigator, not the button, so the key has to reach the action as a
        // window-wide shortcut.
        QTest::keySequence(&nav, QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(clicked.count(), 1);
        // Under an overlay the page is still in sight, but its keys wait.
        nav.push(new QWidget, ui::Navigator::LayerKind::Overlay);
        QTest::keySequence(&nav, QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(clicked.count(), 1);
        nav.pop();
        // Settled before the next key, so the page, on top again, has taken its keys back.
        kittest::settle();
        QTest::keySequence(&nav, QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(clicked.count(), 2);
    }

    void navigator_resizesEveryLayer()
    {
        // home is a bare widget; nav.home() hands it back for the size check.
        ui::Navigator nav(new QWidget);
        nav.resize(300, 200);
        nav.show();
        auto *page = new QWidget;
        nav.push(page);
        // Resized after the push, so home, now covered, must follow as well as the top page.
        nav.resize(500, 700);
        kittest::settle();
        QCOMPARE(page->size(), QSize(500, 700));
        QCOMPARE(nav.home()->size(), QSize(500, 700));
    }

    void overlayLayer_popsOnAPressOutsideItsSurface_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("pops");
        // Each row a point in navigator coordinates and whether a press there pops the overlay;
        // the inclusive corners keep it, while x 300 just past the right edge or y 200 just past
        // the bottom pops it.
        QTest::newRow("on the surface") << kSurface.center() << false;
        // kSurface.topLeft() plus (20, 20) is (120, 100), which is surface point (20, 20), inside
        // the first button.
        QTest::newRow("on a button of the surface") << kSurface.topLeft() + QPoint(20, 20) << false;
        QTest::newRow("surface's top left pixel") << kSurface.topLeft() << false;
        QTest::newRow("surface's bottom right pixel") << kSurface.bottomRight() << false;
        QTest::newRow("just right of the surface") << kSurface.topRight() + QPoint(1, 0) << true;
        QTest::newRow("just below the surface") << kSurface.bottomLeft() + QPoint(0, 1) << true;
        QTest::newRow("near the window's corner") << QPoint(1, 1) << true;
    }

    void overlayLayer_popsOnAPressOutsideItsSurface()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, pops);
        auto *home = new QWidget;
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto *overlay = new Overlay;
        nav.push(overlay, ui::Navigator::LayerKind::Overlay);
        QCOMPARE(overlay->geometry(), nav.rect());
        QCOMPARE(overlay->surfaceRect(), kSurface);
        QCOMPARE(overlay->scrimColor(), kScrim);
        // childAt() gives the deepest widget under the point, a button, the surface or the overlay
        // itself, and the click goes to it in its own coordinates, as a real press would; the
        // navigator takes it when nothing is there.
        QWidget *target = nav.childAt(at) ? nav.childAt(at) : &nav;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&nav, at));
        // A popping press leaves home on top; any other leaves the overlay.
        QCOMPARE(nav.top(), pops ? home : static_cast<QWidget *>(overlay));
    }

    void overlayLayer_keepsTheKeyboardInsideWhenAsked_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept inside") << true;
        QTest::newRow("free") << false;
    }

    void overlayLayer_keepsTheKeyboardInsideWhenAsked()
    {
        QFETCH(bool, kept);
        auto *home = new QWidget;
        // A focusable button on the page below, so a free Tab has somewhere outside the overlay to
        // go.
        auto *below = new QPushButton(QStringLiteral("below"), home);
        below->setObjectName(QStringLiteral("below"));
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        // Focus and key events need the active window, so the test waits for activation, not just
        // exposure.
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        auto *overlay = new Overlay(kept);
        nav.push(overlay, ui::Navigator::LayerKind::Overlay);
        auto *first = overlay->findChild<QPushButton *>(QStringLiteral("inside0"));
        // Tab as the reason, as if the user had tabbed there.
        first->setFocus(Qt::TabFocusReason);
        QStringList reached;
        // Each of four Tabs is sent to whatever holds the focus, and the name of the widget it
        // moves to is recorded.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        // Kept inside, the two surface buttons take turns; free, at least one Tab reaches below,
        // in no set order.
        if (kept)
            QCOMPARE(reached, (QStringList{QStringLiteral("inside1"), QStringLiteral("inside0"),
                                           QStringLiteral("inside1"), QStringLiteral("inside0")}));
        else
            QVERIFY(reached.contains(QStringLiteral("below")));
    }

    void layeredBox_lowerSizesUpperCovers()
    {
        QTemporaryDir dir;
        // A 400 by 100 picture shown at its natural size; the box takes its size from this layer
        // alone.
        auto *lower =
            new ui::ImageView(kittest::writePicture(dir, {400, 100}), ui::ImageView::Mode::Natural);
        auto *upper = new QWidget;
        auto *column = new QVBoxLayout(upper);
        // The upper layer asks for far more than the lower one; the box does not listen.
        auto *tall = new QWidget;
        tall->setMinimumSize(600, 500);
        column->addWidget(tall);
        QWidget parent;
        auto *parentColumn = new QVBoxLayout(&parent);
        // No margins, so the box gets exactly the parent's 200 pixel width.
        parentColumn->setContentsMargins(0, 0, 0, 0);
        auto *box = new ui::LayeredBox(lower, upper);
        parentColumn->addWidget(box);
        // The stretch takes the spare height, so the box keeps its height for width instead of
        // filling the column.
        parentColumn->addStretch(1);
        parent.resize(200, 400);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The hint is the picture's 400 by 100, and height for width keeps its 4 : 1 ratio: 200
        // wide gives 200 × 100 / 400 = 50, whatever tall asks for.
        QCOMPARE(box->sizeHint(), QSize(400, 100));
        QCOMPARE(box->heightForWidth(200), 50);
        QCOMPARE(box->size(), QSize(200, 50));
        // Both layers are stretched over the whole box.
        QCOMPARE(lower->geometry(), box->rect());
        QCOMPARE(upper->geometry(), box->rect());
        QVERIFY(lower->isVisible());
        QCOMPARE(box->childAt(box->rect().center()), tall); // the upper layer is on top
    }

    void popupMenu_handsOnTheValue()
    {
        QWidget anchor;
        anchor.resize(30, 30);
        anchor.show();
        auto *menu = new ui::PopupMenu(&anchor);
        // Entries carry the values 7 and 9 and a row height of 48; triggered hands on the value of
        // the entry chosen.
        menu->addEntry(QStringLiteral("A"), 7, anchor.font(), Qt::red, 48);
        menu->addEntry(QStringLiteral("B"), 9, anchor.font(), Qt::blue, 48);
        QSignalSpy spy(menu, &ui::PopupMenu::triggered);
        menu->popup();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->entries().at(1)->height(), 48);
        // The keyboard reaches the entries too.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 9);
    }

    void pageFrame_tabGoesFromTheTitleBarThroughTheReadingOrder_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("order listed") << true;
        QTest::newRow("order made") << false;
    }

    void pageFrame_tabGoesFromTheTitleBarThroughTheReadingOrder()
    {
        QFETCH(bool, listed);
        auto *home = new ui::PageFrame;
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        auto *page = new ui::PageFrame;
        page->setLeading(ui::PageFrame::Leading::Close);
        auto *column = new QVBoxLayout(page->body());
        QList<QWidget *> body;
        // Made in the order second, first, so creation and layout order differ from reading order;
        // prepend leaves body as first, second.
        for (const char *name : {"second", "first"}) {
            auto *button = new QPushButton(QString::fromLatin1(name), page->body());
            button->setObjectName(QString::fromLatin1(name));
            column->addWidget(button);
            body.prepend(button);
        }
        // Without a listed order the body's Tab order is the creation order: second, then first.
        if (listed)
            page->setReadingOrder(body);
        // A control the title bar gains after the body was made, at its trailing end.
        auto *trailing = new QPushButton(QStringLiteral("trailing"), page->titleBar());
        trailing->setObjectName(QStringLiteral("trailing"));
        page->titleBar()->layout()->addWidget(trailing);
        nav.push(page);
        kittest::settle();

        QStringList reached;
        // Records the focus before each Tab: the leading control, where the push put it, then
        // three more stops.
        for (int i = 0; i < 4; ++i) {
            reached << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList bodyOrder =
            listed ? QStringList{QStringLiteral("first"), QStringLiteral("second")}
                   : QStringList{QStringLiteral("second"), QStringLiteral("first")};
        // Title bar first, leading then trailing, then the body in reading order.
        QCOMPARE(reached,
                 QStringList({QStringLiteral("leadingButton"), QStringLiteral("trailing")}) +
                     bodyOrder);
        // Round to the start, never to the page below.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("leadingButton"));
        // isAncestorOf confirms the fifth stop lies within the page, not home below.
        QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
    }

    // Where the focus starts in an alert, and what Enter presses from there.
    void alert_focusStartsOnTheDefaultActionAndEnterPressesIt_data()
    {
        QTest::addColumn<QString>("start"); // "default", "box": what the alert chose to start on
        QTest::addColumn<bool>("enterPresses");
        QTest::addColumn<QString>("pressed"); // what Enter pressed, from where the focus started
        QTest::newRow("a question") << QStringLiteral("default") << true << QStringLiteral("yes");
        QTest::newRow("the box, Enter for the default")
            << QStringLiteral("box") << true << QStringLiteral("yes");
        // With Enter not set to press the default, Enter from the box presses nothing and got
        // stays empty.
        QTest::newRow("the box of an input that wants Enter")
            << QStringLiteral("box") << false << QString();
    }
    void alert_focusStartsOnTheDefaultActionAndEnterPressesIt()
    {
        QFETCH(QString, start);
        QFETCH(bool, enterPresses);
        QFETCH(QString, pressed);
        // A focusable home, given the focus before the push, so the test can see the focus come
        // back after Escape.
        auto *home = new QPushButton(QStringLiteral("home"));
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        home->setFocus();
        auto *alert = new ui::AlertDialog(QStringLiteral("Keep it?"), nullptr);
        // The default one second, so that the first tab stop is not the answer by chance.
        QAbstractButton *no =
            alert->addAction(QStringLiteral("No"), ui::AlertDialog::ActionStyle::Destructive);
        QAbstractButton *yes =
            alert->addAction(QStringLiteral("Yes"), ui::AlertDialog::ActionStyle::Default);
        // defaultAction() follows the Default style, not the order of adding.
        QCOMPARE(alert->defaultAction(), yes);
        if (start == u"box")
            alert->setInitialFocus(alert->box());
        alert->setEnterPressesDefault(enterPresses);
        QString got;
        connect(yes, &QAbstractButton::clicked, [&got] { got = QStringLiteral("yes"); });
        connect(no, &QAbstractButton::clicked, [&got] { got = QStringLiteral("no"); });
        nav.push(alert, ui::Navigator::LayerKind::Overlay);
        // The push itself places the focus, with no settle: on the box when chosen, else on the
        // default action.
        QCOMPARE(QApplication::focusWidget(), start == u"box" ? alert->box() : yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(got, pressed);
        // Enter on another action presses that one; Esc pops the alert and presses nothing.
        got.clear();
        no->setFocus(Qt::TabFocusReason);
        // Keypad Enter is a key of its own, apart from Return; a focused action answers it too.
        QTest::keyClick(no, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(got, QStringLiteral("no"));
        got.clear();
        // Escape goes to the focused action, yet pops the whole alert.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        kittest::settle();
        QCOMPARE(got, QString());
        QCOMPARE(nav.top(), home);
        // The focus returns to the widget that held it before the push.
        QCOMPARE(QApplication::focusWidget(), home);
    }

    void formAlert_entersFromItsFieldOnlyWhenItCanAccept()
    {
        FormOnStack stack;
        QVERIFY(QTest::qWaitForWindowActive(&stack.nav));
        // Aliases to the struct's members, so the rest reads like a test against a plain stack.
        ui::Navigator &nav = stack.nav;
        QWidget *home = stack.home;
        ui::FormAlert *form = stack.form;
        const int &accepted = stack.accepted;
        QLineEdit *field = form->addTextField(QStringLiteral("Name"));
        QLineEdit *second = form->addTextField(QStringLiteral("Other"));
        // The form as context, so the connection ends with the form; a slash anywhere in the text
        // sets the problem, none clears it.
        connect(field, &QLineEdit::textChanged, form, [form](const QString &text) {
            form->setProblem(text.contains(u'/') ? QStringLiteral("No slashes.") : QString());
        });
        stack.push();
        // The first field takes the keys; the note and the problem take no room until they say
        // something.
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(!form->noteLabel()->isVisible());
        QVERIFY(!form->problemLabel()->isVisible());
        QCOMPARE(form->acceptAction()->text(), QStringLiteral("Rename"));
        // Typed into the first field, the slash sets the problem, which brings up its label.
        QTest::keyClicks(field, QStringLiteral("a/b"));
        QVERIFY(form->problemLabel()->isVisible());
        // A screen reader hears it as it comes.
        QCOMPARE(QAccessible::queryAccessibleInterface(form->problemLabel())->role(),
                 QAccessible::AlertMessage);
        // While there is a problem the accept action is disabled, and Return from the field
        // accepts nothing.
        QVERIFY(!form->acceptAction()->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(accepted, 0);
        // Two backspaces remove b and the slash, leaving a, so the problem clears and accepting is
        // enabled again.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(form->acceptAction()->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(accepted, 1);
        // The second field accepts on Enter too, here keypad Enter.
        second->setFocus(Qt::TabFocusReason);
        QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(accepted, 2);
        // setAcceptable(false) blocks accepting even with no problem shown.
        form->setAcceptable(false);
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(accepted, 2);
        // The box holds every field, inside the window.
        QVERIFY(nav.rect().contains(form->box()->geometry()));
        QVERIFY(form->box()->rect().contains(kittest::geometryIn(second, form->box())));
        // Cancel brings home back to the top without adding to the count.
        kittest::click(form->cancelAction());
        QCOMPARE(nav.top(), home);
        QCOMPARE(accepted, 2);
    }

    // A box to tick in a form: its own text is its label, Space ticks it, Enter still accepts.
    void formAlert_checkBoxTicksWithSpaceAndLeavesEnterToTheForm()
    {
        FormOnStack stack;
        QVERIFY(QTest::qWaitForWindowActive(&stack.nav));
        ui::FormAlert *form = stack.form;
        const int &accepted = stack.accepted;
        QLineEdit *field = form->addTextField(QStringLiteral("Name"));
        QCheckBox *box = form->addCheckBox(QStringLiteral("Also rename the file"));
        stack.push();
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(form->box()->rect().contains(kittest::geometryIn(box, form->box())));
        // The box sits below the field, inside the alert's box.
        QVERIFY(kittest::geometryIn(box, form->box()).top() >
                kittest::geometryIn(field, form->box()).bottom());
        box->setFocus(Qt::TabFocusReason);
        // Space ticks the box and accepts nothing.
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        QCOMPARE(accepted, 0);
        // Return from the box still accepts the form and leaves the tick as it was.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(accepted, 1);
        QVERIFY(box->isChecked());
    }
};

VOQ_KIT_TEST_MAIN(TestKitPages)
#include "tst_kit_pages.moc"
