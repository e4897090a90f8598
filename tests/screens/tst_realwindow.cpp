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

// The window manager, for as long as the test runs.
QProcess *windowManager()
{
    static QProcess *openbox = [] {
        auto *process = new QProcess(QCoreApplication::instance());
        process->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        process->waitForStarted(5000);
        // A window mapped while the manager is still taking the screen waits long to be shown:
        // the first test waits for it to name itself on the root window.
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (!xprop.isEmpty()) {
            [[maybe_unused]] const bool ready = QTest::qWaitFor(
                [&] {
                    QProcess check;
                    check.start(xprop, {QStringLiteral("-root"),
                                        QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                    return process->state() != QProcess::Running ||
                           (check.waitForFinished(AppFixture::kWindowWaitMs) &&
                            check.readAllStandardOutput().contains("window id"));
                },
                AppFixture::kWindowWaitMs);
        }
        return process;
    }();
    return openbox;
}

// Presses Tab until `target` has the focus; false if it never comes. A window the window manager
// has only just mapped may not have the server's keyboard yet: a press that moved nothing is
// pressed again.
bool tabTo(FakeInput &keys, const QWidget *target)
{
    for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i) {
        const QWidget *before = QApplication::focusWidget();
        keys.press(FakeInput::kTab);
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 1000))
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
        QVERIFY2(windowManager()->state() == QProcess::Running, "openbox did not start");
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
            if (i == 0 &&
                !QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 2000)) {
                keys.press(FakeInput::kTab);
            }
            QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }));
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
        QVERIFY(QTest::qWaitFor([&] {
            notice = app.navigator()->notice();
            return notice && notice->isVisible();
        }));
        QCOMPARE(notice->text(), QStringLiteral("Report copied to the clipboard"));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("A need")));
        QCOMPARE(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::AlertMessage);
        QCOMPARE(QApplication::focusWidget(), copy);
        QVERIFY(app.window().isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), ui::Notice::kVisibleMs + 2000);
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
        QVERIFY(QTest::qWaitFor([&] { return app.top()->objectName() == u"newProjectDialog"; }));
        auto *name = part<QLineEdit>(app.top(), QStringLiteral("projectName"));
        QTRY_COMPARE(QApplication::focusWidget(), name);
        keys.press('k');
        QTRY_COMPARE(name->text(), QStringLiteral("k"));
        keys.press(kReturn);
        QTRY_COMPARE(app.top(), app.home());
        QTRY_COMPARE(app.home()->projectsButton()->choice(), QStringLiteral("k"));

        app.home()->goToStepScreen(3);
        AppFixture::settle();
        auto *page = app.topAs<screens::StepScreen>();
        QVERIFY(page);
        page->showNotesDialog(page);
        QVERIFY(QTest::qWaitFor([&] { return app.top()->objectName() == u"notesDialog"; }));
        auto *input = part<ui::GrowingTextEdit>(app.top(), QStringLiteral("notesInput"));
        input->setFocus(Qt::MouseFocusReason);
        keys.press('x');
        QTRY_COMPARE(input->text(), QStringLiteral("x"));
        for (const unsigned long answer : {kEscape, kReturn}) {
            keys.press('q', {FakeInput::kControlL});
            QVERIFY(QTest::qWaitFor([&] { return app.top()->objectName() == u"savePrompt"; }));
            auto *save = part<QAbstractButton>(app.top(), QStringLiteral("promptSave"));
            QTRY_COMPARE(QApplication::focusWidget(), save);
            QVERIFY(ui::hasKeyboardFocus(save));
            keys.press(answer);
            if (answer == kEscape)
                QTRY_COMPARE(app.top()->objectName(), QStringLiteral("notesDialog"));
        }
        QTRY_VERIFY(!app.window().isVisible());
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
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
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
    if (QProcess *openbox = windowManager(); openbox->state() == QProcess::Running) {
        openbox->terminate();
        openbox->waitForFinished(5000);
    }
    return failed;
}

#include "tst_realwindow.moc"
