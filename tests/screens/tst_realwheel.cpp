// The mouse wheel as an X server delivers it. Qt passes a wheel that a widget ignores on to its
// parents only when the event is spontaneous, which no event a test constructs is; so whether
// the wheel over a box of notes scrolls the page around it can only be seen through a real
// display. CTest runs this under xvfb-run with the xcb platform, and the wheel comes from the
// XTest extension, as if from a mouse.

#include "notes/DataManager.h"
#include "screens/MainScreen.h"
#include "screens/ReportScreen.h"
#include "support/AppFixture.h"
#include "support/FakeInput.h"
#include "support/TempDataHome.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/RaisedButton.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using notes::DataManager;
using screens::ReportScreen;

namespace {

// Enough lines that neither the report nor the dialog can show them without scrolling.
QString longNotes(int count = 80)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines.join(u'\n');
}

// Turns the wheel over the middle of `notes` until the scroll bar has moved, and says whether
// it did, with the pointer left where it was.
bool wheelScrolls(FakeInput &mouse, const ui::GrowingTextEdit *notes, const QScrollBar *bar)
{
    const int before = bar->value();
    // The middle of the part of the box on screen: a tall box reaches far below the window.
    const QRect shown = notes->viewport()->visibleRegion().boundingRect();
    if (shown.isEmpty())
        return false;
    const QPoint global = notes->viewport()->mapToGlobal(shown.center());
    constexpr int kNotches = 5;
    for (int notch = 0; notch < kNotches; ++notch) {
        mouse.wheelDownAt(global);
        if (QTest::qWaitFor([&] { return bar->value() != before; }, 1000))
            break;
    }
    return bar->value() > before;
}

} // namespace

class TestRealWheel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (const char *reason = FakeInput::missing())
            QSKIP(reason);
    }

    void wheelOverReportNotes_scrollsThePage_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("80 lines") << 80;
        // Long enough to be measured a slice at a time, and drawn by the box itself.
        QTest::newRow("20000 lines") << 20000;
    }
    void wheelOverReportNotes_scrollsThePage()
    {
        QFETCH(int, lines);
        TempDataHome home;
        QVERIFY(finishes(DataManager::saveNotes(3, longNotes(lines))));
        AppFixture app({1280, 720});
        ReportScreen::start(app.home());
        auto *page = app.topAs<ReportScreen>();
        QVERIFY(page);
        auto *notes = page->findChild<ui::GrowingTextEdit *>(QStringLiteral("notes3"));
        QVERIFY(AppFixture::waitFor([&] { return notes->text() == longNotes(lines); }));
        const QScrollBar *bar =
            page->findChild<QScrollArea *>(QStringLiteral("reportScroll"))->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        FakeInput mouse;
        QVERIFY(wheelScrolls(mouse, notes, bar));
        QCOMPARE(notes->verticalScrollBar()->value(), 0);
    }

    // Long notes scroll inside the input, which fills the dialog at the window's height.
    void wheelOverDialogInput_scrollsTheNotes()
    {
        TempDataHome home;
        QVERIFY(finishes(DataManager::saveNotes(4, longNotes())));
        AppFixture app({1280, 720});
        app.home()->goToStepScreen(4);
        AppFixture::settle();
        AppFixture::click(app.top()->findChild<ui::RaisedButton *>(QStringLiteral("addNotes")));
        QVERIFY(AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }));
        auto *dialog = app.topAs<ui::AlertDialog>();
        auto *input = dialog->findChild<ui::GrowingTextEdit *>(QStringLiteral("notesInput"));
        QVERIFY(input);
        const QScrollBar *bar = input->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        FakeInput mouse;
        QVERIFY(wheelScrolls(mouse, input, bar));
        QCOMPARE(dialog->contentArea()->verticalScrollBar()->value(), 0);
    }
};

// The platform is whatever CTest chose (xcb under xvfb-run); only the animations are turned off.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    ui::AnimationStyle::ofApplication()->setDuration(0);
    TestRealWheel tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_realwheel.moc"
