// The keyboard's focus, the notices and the tooltips in a real window: on an X server with a
// window manager (openbox) that gives the window its focus, with keys and the pointer as the
// server delivers them. CTest runs this under xvfb-run with the xcb platform; the test starts
// openbox itself.
#include "support/AppFixture.h"
#include "support/FakeInput.h"
#include "support/HomeTabOrder.h"
#include "support/TempDataHome.h"

#include "notes/DataManager.h"
#include "screens/MainScreen.h"
#include "screens/ReportScreen.h"
#include "screens/StepScreen.h"
#include "ui/GrowingTextEdit.h"
#include "ui/HtmlView.h"
#include "ui/InteractionLook.h"
#include "ui/Notice.h"
#include "ui/TextRow.h"
#include "ui/TitleMenuButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

using notes::DataManager;
using screens::ReportScreen;

namespace {

// How long a step may take on a loaded machine: a key press moving the focus, a dialog opening.
// A press that has moved nothing by then is taken for lost (the window had not the server's
// keyboard yet) and pressed again; only then, so a slow press is never pressed twice.
constexpr int kStepWaitMs = 20000;
// The window manager's first start on a fresh machine with the other processors busy took longer
// than a window's wait (it may fill the font cache first).
constexpr int kWindowManagerWaitMs = 4 * AppFixture::kWindowWaitMs;

// The window manager, for as long as the test runs, once it has taken the screen: it names
// itself on the root window only then. A window mapped while the manager is still taking the
// screen may wait long to be shown, or never be, so no test opens one before. On a loaded machine
// the manager's start alone can take many seconds: the wait is for that condition, with a
// deadline such a machine meets. Started by the first test that asks; stopped as the program ends.
QProcess *&windowManager()
{
    static QProcess *openbox = nullptr;
    return openbox;
}

// Whether the window manager runs and has taken the screen; asked once, answered for every test.
bool windowManagerReady(const QString &xprop)
{
    static const bool ready = [&xprop] {
        QProcess *&openbox = windowManager();
        openbox = new QProcess(QCoreApplication::instance());
        openbox->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        const auto named = [&] {
            if (openbox->state() != QProcess::Running)
                return true;
            QProcess check;
            check.start(xprop,
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return check.waitForFinished(kWindowManagerWaitMs) &&
                   check.readAllStandardOutput().contains("window id");
        };
        return openbox->waitForStarted(kWindowManagerWaitMs) &&
               QTest::qWaitFor(named, kWindowManagerWaitMs) &&
               openbox->state() == QProcess::Running;
    }();
    return ready;
}

// Presses Tab until `target` has the focus; false if it never comes. A window the window manager
// has only just mapped may not have the server's keyboard yet: a press that moved nothing is
// pressed again.
bool tabTo(FakeInput &keys, const QWidget *target)
{
    for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i) {
        const QWidget *before = QApplication::focusWidget();
        keys.press(FakeInput::kTab);
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, kStepWaitMs))
            qInfo("Tab moved nothing; pressing it again");
    }
    AppFixture::settle();
    return QApplication::focusWidget() == target;
}

// The window made active by the window manager, with the report opened over the home page;
// null when either did not come.
ReportScreen *activeReport(AppFixture &app)
{
    app.window().activateWindow();
    if (!QTest::qWaitForWindowActive(&app.window(), AppFixture::kWindowWaitMs))
        return nullptr;
    ReportScreen::start(app.home());
    return app.topAs<ReportScreen>();
}

} // namespace

class TestRealWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (const char *reason = FakeInput::missing())
            QSKIP(reason);
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            QSKIP("needs openbox, a window manager (scripts/install-deps.sh installs it)");
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (xprop.isEmpty())
            QSKIP("needs xprop, to see the window manager ready (scripts/install-deps.sh)");
        QVERIFY2(windowManagerReady(xprop), "openbox did not take the screen");
    }

    // Tab from the keyboard reaches the home description; its ring goes around the text and
    // never over a letter.
    void tab_ringsTheDescriptionAroundItsText()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        app.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window(), AppFixture::kWindowWaitMs));
        auto *text = part<ui::HtmlView>(app.home(), QStringLiteral("description"));
        QVERIFY(text);
        const QImage before = app.window().grab().toImage();
        FakeInput keys;
        QVERIFY(tabTo(keys, text));
        QVERIFY(ui::hasKeyboardFocus(text));
        const QImage after = app.window().grab().toImage();
        const qreal scale = app.window().devicePixelRatio();
        const QRect logical = geometryIn(text->viewport(), &app.window());
        const QRect inside(logical.topLeft() * scale, logical.size() * scale);
        QRect changed;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y))
                    continue;
                QVERIFY2(!inside.contains(x, y), "the ring lies over the text");
                if (geometryIn(text, &app.window()).contains(QPoint(x, y) / scale))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(changed.contains(inside));
    }

    // The first Tab in a window just opened lands on the first control of the home page, and
    // Tab goes on in reading order: the title bar, the diagram, the description, the buttons.
    void tab_walksTheHomePageInReadingOrderFromTheFirstPress()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        app.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window(), AppFixture::kWindowWaitMs));
        AppFixture::settle();
        const QStringList &order = homeTabOrder();
        FakeInput keys;
        QStringList reached;
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QWidget *before = QApplication::focusWidget();
            keys.press(FakeInput::kTab);
            // A window only just mapped may not have the server's keyboard yet.
            if (i == 0 && !QTest::qWaitFor([&] { return QApplication::focusWidget() != before; },
                                           kStepWaitMs)) {
                keys.press(FakeInput::kTab);
            }
            QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() != before; },
                                    kStepWaitMs));
            QWidget *focus = QApplication::focusWidget();
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus);
            reached << (iface ? iface->text(QAccessible::Name) : focus->objectName());
            QVERIFY2(ui::hasKeyboardFocus(focus), qPrintable(reached.last()));
        }
        QCOMPARE(reached, order);
    }

    // After "Copy report" a notice says so and goes by itself; it takes neither the focus nor
    // the window's activation, and a screen reader hears it.
    void copy_showsANoticeThatKeepsTheFocusWhereItWas()
    {
        TempDataHome home;
        QVERIFY(finishes(DataManager::saveNotes(2, QStringLiteral("A need"))));
        AppFixture app({1280, 720});
        ReportScreen *page = activeReport(app);
        QVERIFY(page);
        FakeInput keys;
        auto *copy = part<QWidget>(page, QStringLiteral("copyAction"));
        QVERIFY(tabTo(keys, copy));
        keys.press('c', {FakeInput::kControlL, FakeInput::kShiftL});
        ui::Notice *notice = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                notice = app.navigator()->notice();
                return notice && notice->isVisible();
            },
            kStepWaitMs));
        QCOMPARE(notice->text(), QStringLiteral("Report copied to the clipboard"));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("A need")));
        QCOMPARE(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::AlertMessage);
        QCOMPARE(QApplication::focusWidget(), copy);
        QVERIFY(app.window().isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), ui::Notice::kVisibleMs + kStepWaitMs);
        QCOMPARE(QApplication::focusWidget(), copy);
    }

    // The close question and the new-project dialog as the server delivers the keys: the focus
    // starts on the default action, which wears the ring, Esc cancels and Enter takes it; the
    // new project's name takes the typing at once.
    void questions_startOnTheirDefaultAndAnswerTheKeys()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        app.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window(), AppFixture::kWindowWaitMs));
        FakeInput keys;
        constexpr unsigned long kReturn = 0xff0d;
        constexpr unsigned long kEscape = 0xff1b;

        keys.press('n', {FakeInput::kControlL});
        QVERIFY(QTest::qWaitFor([&] { return app.top()->objectName() == u"newProjectDialog"; },
                                kStepWaitMs));
        auto *name = part<QLineEdit>(app.top(), QStringLiteral("projectName"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), name, kStepWaitMs);
        keys.press('k');
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("k"), kStepWaitMs);
        keys.press(kReturn);
        QTRY_COMPARE_WITH_TIMEOUT(app.top(), app.home(), kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(app.home()->projectsButton()->choice(), QStringLiteral("k"),
                                  kStepWaitMs);

        app.home()->goToStepScreen(3);
        AppFixture::settle();
        auto *page = app.topAs<screens::StepScreen>();
        QVERIFY(page);
        page->showNotesDialog(page);
        QVERIFY(QTest::qWaitFor([&] { return app.top()->objectName() == u"notesDialog"; },
                                kStepWaitMs));
        auto *input = part<ui::GrowingTextEdit>(app.top(), QStringLiteral("notesInput"));
        input->setFocus(Qt::MouseFocusReason);
        keys.press('x');
        QTRY_COMPARE_WITH_TIMEOUT(input->text(), QStringLiteral("x"), kStepWaitMs);
        for (const unsigned long answer : {kEscape, kReturn}) {
            keys.press('q', {FakeInput::kControlL});
            QVERIFY(QTest::qWaitFor([&] { return app.top()->objectName() == u"savePrompt"; },
                                    kStepWaitMs));
            auto *save = part<QAbstractButton>(app.top(), QStringLiteral("promptSave"));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), save, kStepWaitMs);
            QVERIFY(ui::hasKeyboardFocus(save));
            keys.press(answer);
            if (answer == kEscape)
                QTRY_COMPARE_WITH_TIMEOUT(app.top()->objectName(), QStringLiteral("notesDialog"),
                                          kStepWaitMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!app.window().isVisible(), kStepWaitMs);
        auto stored = DataManager::getSavedNotes(3);
        QVERIFY(finishes(stored));
        QCOMPARE(stored.result(), QStringLiteral("x"));
    }

    // Notes typed and then lost to a click beside the dialog come back with Undo, as the server
    // delivers the clicks; the back action on an untouched dialog says nothing.
    void notesDialog_undoAfterAClickOutside_givesTheTextBack()
    {
        TempDataHome home;
        QVERIFY(finishes(DataManager::saveNotes(3, QStringLiteral("kept"))));
        AppFixture app({1280, 720});
        app.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window(), AppFixture::kWindowWaitMs));
        FakeInput keys;
        constexpr unsigned long kEscape = 0xff1b;
        const auto globalCentre = [](const QWidget *w) {
            return w->mapToGlobal(w->rect().center());
        };
        app.home()->goToStepScreen(3);
        AppFixture::settle();
        auto *page = app.topAs<screens::StepScreen>();
        QVERIFY(page);
        const auto openNotes = [&] {
            keys.clickAt(globalCentre(part<QWidget>(page, QStringLiteral("addNotes"))));
            return QTest::qWaitFor([&] { return app.top()->objectName() == u"notesDialog"; });
        };

        QVERIFY(openNotes());
        keys.press(kEscape);
        QTRY_COMPARE(app.top(), page);
        AppFixture::settle();
        QVERIFY(!app.navigator()->notice() || !app.navigator()->notice()->isVisible());

        QVERIFY(openNotes());
        auto *input = part<ui::GrowingTextEdit>(app.top(), QStringLiteral("notesInput"));
        keys.clickAt(globalCentre(input));
        QTRY_COMPARE(QApplication::focusWidget(), input);
        input->moveCursor(QTextCursor::End);
        keys.press('x');
        QTRY_COMPARE(input->text(), QStringLiteral("keptx"));
        // Beside the dialog's box, on the dimmed page.
        keys.clickAt(app.window().mapToGlobal(QPoint(10, app.window().height() - 10)));
        QTRY_COMPARE(app.top(), page);
        ui::Notice *notice = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            notice = app.navigator()->notice();
            return notice && notice->isVisible() && notice->actionButton();
        }));
        QCOMPARE(notice->text(), QStringLiteral("Your changes to Frame were not saved"));
        keys.clickAt(globalCentre(notice->actionButton()));
        QVERIFY(QTest::qWaitFor([&] { return app.top()->objectName() == u"notesDialog"; }));
        QCOMPARE(part<ui::GrowingTextEdit>(app.top(), QStringLiteral("notesInput"))->text(),
                 QStringLiteral("keptx"));
        QVERIFY(app.window().isActiveWindow());
    }

    // A title-bar action's tooltip, shown as the pointer rests on it, tells its keys.
    void tooltip_ofAnActionTellsItsKeys()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        ReportScreen *page = activeReport(app);
        QVERIFY(page);
        auto *save = part<QWidget>(page, QStringLiteral("savePdfAction"));
        FakeInput pointer;
        pointer.moveTo(save->mapToGlobal(save->rect().center()) + QPoint(1, 0));
        pointer.moveTo(save->mapToGlobal(save->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kStepWaitMs);
        QCOMPARE(QToolTip::text(), QStringLiteral("Save as PDF… (Ctrl+S)"));
        pointer.moveTo(app.window().mapToGlobal(QPoint(640, 400)));
    }
};

// The platform is whatever CTest chose (xcb under xvfb-run); only the animations are turned off.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    ui::AnimationStyle::ofApplication()->setDuration(0);
    TestRealWindow tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int failed = QTest::qExec(&tc, argc, argv);
    if (QProcess *openbox = windowManager(); openbox && openbox->state() == QProcess::Running) {
        openbox->terminate();
        openbox->waitForFinished(5000);
    }
    return failed;
}

#include "tst_realwindow.moc"
