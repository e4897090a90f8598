// The notes dialog through the real window, against a real preference file that survives a
// restart of the store.
#include "support/AppFixture.h"
#include "support/Idle.h"
#include "support/TempDataHome.h"

#include "notes/DataManager.h"
#include "notes/PreferenceStore.h"
#include "screens/MainScreen.h"
#include "screens/NotesNotices.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/IconButton.h"
#include "ui/Notice.h"
#include "ui/PageFrame.h"
#include "ui/RaisedButton.h"
#include "ui/TextRow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QWindow>

using notes::DataManager;
using screens::MainScreen;
using screens::StepScreen;

namespace {

// Pushes the step's page from the home page and settles so the push completes, then returns the
// top page as a StepScreen.
StepScreen *openStep(AppFixture &app, int step)
{
    app.home()->goToStepScreen(step);
    AppFixture::settle();
    return app.topAs<StepScreen>();
}

// Presses "Add Notes" and waits for the dialog the load opens.
ui::AlertDialog *openDialog(AppFixture &app, StepScreen *page)
{
    // The dialog opens only after the notes load answers, so this waits for it. When the wait runs
    // out it returns nullptr, which callers check with QVERIFY.
    AppFixture::click(part<ui::RaisedButton>(page, QStringLiteral("addNotes")));
    if (!AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }))
        return nullptr;
    return app.topAs<ui::AlertDialog>();
}

ui::GrowingTextEdit *input(ui::AlertDialog *dialog)
{
    // The input is found by its object name inside the dialog.
    return dialog->findChild<ui::GrowingTextEdit *>(QStringLiteral("notesInput"));
}

QAbstractButton *action(ui::AlertDialog *dialog, const char *name)
{
    // Buttons are found by object name, such as "save" and "cancel" or the close prompt's
    // "promptSave".
    return dialog->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

QString stored(int step)
{
    // Reads through DataManager, the path the app itself uses. When finishes reports false, the
    // placeholder makes any QCOMPARE fail with a readable value.
    auto future = DataManager::getSavedNotes(step);
    if (!finishes(future))
        return QStringLiteral("<no answer>");
    return future.result();
}

// QTest types ASCII keys only; anything else arrives as an input method would send it.
void typeInto(ui::GrowingTextEdit *edit, const QString &text)
{
    // Despite its name, the flag tracks plain ASCII, below 0x80, which is what keyClicks can type.
    bool latin1 = true;
    for (QChar c : text)
        latin1 = latin1 && c.unicode() < 0x80;
    if (latin1) {
        QTest::keyClicks(edit, text);
    } else {
        // Any text containing a non-ASCII character is sent whole as one commit, ASCII parts
        // included.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(edit, &commit);
    }
}

// Once the store is open, no later rewrite can reach its directory: a regular file takes the
// directory's place (a permission would not stop root).
bool blockStoreDirectory(const TempDataHome &home)
{
    // removeRecursively deletes the store directory and everything in it. Opening a QFile for
    // writing at the same path then creates an empty regular file there. The result is true only
    // if both steps succeed.
    QDir dir(home.storeDirectory());
    return dir.removeRecursively() && QFile(home.storeDirectory()).open(QIODevice::WriteOnly);
}

// Closes the dialog without Save: by "cancel", a click on the "barrier" outside it, or the back
// action ("escape") while typing.
void closeWithoutSaving(const QString &how, ui::AlertDialog *dialog)
{
    // Any value other than "barrier" or "escape" means Cancel. The point (5, 5) lies in the dialog
    // widget's corner, outside its box, where the barrier takes the click.
    if (how == u"barrier")
        AppFixture::click(dialog, QPoint(5, 5));
    else if (how == u"escape")
        QTest::keyClick(input(dialog), Qt::Key_Escape);
    else
        AppFixture::click(action(dialog, "cancel"));
    // Settling lets the close finish before the caller checks the top page.
    AppFixture::settle();
}

bool noticeShows(AppFixture &app)
{
    // The notice may not exist yet, so the wait needs both that it exists and that it is visible.
    return AppFixture::waitFor(
        [&] { return app.navigator()->notice() && app.navigator()->notice()->isVisible(); });
}

// As a restart would: forget the open store, so the next load reads the file.
void restartStore()
{
    notes::PreferenceStore::resetForTesting();
}

} // namespace

class TestNotesDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheStoredNotes()
    {
        TempDataHome home;
        // The notes are saved before the fixture starts and the store is then forgotten, so the
        // dialog's text has to come from the file.
        QVERIFY(finishes(DataManager::saveNotes(4, QStringLiteral("line one\nline two"))));
        restartStore();
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 4);
        ui::AlertDialog *dialog = openDialog(app, page);
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Ideate"));
        QCOMPARE(input(dialog)->text(), QStringLiteral("line one\nline two"));
        // With stored notes the input shows no placeholder.
        QVERIFY(input(dialog)->placeholderText().isEmpty());
        // The input waits for a click before it takes the keyboard.
        QVERIFY(!input(dialog)->hasFocus());
        QCOMPARE(action(dialog, "save")->text(), QStringLiteral("Save"));
        QVERIFY(action(dialog, "save")->font().bold());
        QCOMPARE(action(dialog, "cancel")->text(), QStringLiteral("Cancel"));
        // Save first, Cancel second, side by side.
        QVERIFY(action(dialog, "save")->x() < action(dialog, "cancel")->x());
        QCOMPARE(action(dialog, "save")->y(), action(dialog, "cancel")->y());
        // The input has no surface of its own: the box looks the same behind the content as
        // behind the title.
        const QImage box = dialog->box()->grab().toImage();
        const QPoint content = dialog->contentArea()->geometry().center();
        // Column 4 at the content's middle height is compared with the point (4, 8) in the title
        // area. The far column, width - 5, is compared with the same point, so both edges of the
        // box match behind content and title.
        QCOMPARE(box.pixelColor(4, content.y()), box.pixelColor(4, 8));
        QCOMPARE(box.pixelColor(box.width() - 5, content.y()), box.pixelColor(4, 8));
    }

    void typeAndSave_survivesARestart_data()
    {
        QTest::addColumn<QString>("typed");
        // The rows cover text that could be altered on the way to the file or back: line breaks,
        // quotes and backslashes, non-ASCII characters and markup.
        QTest::newRow("lines") << QStringLiteral("first\nsecond\n\nfourth");
        QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" \\ back\\slash");
        QTest::newRow("non-ASCII") << QStringLiteral("caf\u00E9 \u00FCber \u4E2D\u6587");
        QTest::newRow("markup stays text") << QStringLiteral("<b>bold?</b> &amp;");
    }
    void typeAndSave_survivesARestart()
    {
        QFETCH(QString, typed);
        // The inner block destroys the first fixture before the store is forgotten, so the second
        // fixture reads everything from the file.
        TempDataHome home;
        {
            AppFixture app({1280, 720});
            StepScreen *page = openStep(app, 2);
            ui::AlertDialog *dialog = openDialog(app, page);
            QVERIFY(dialog);
            ui::GrowingTextEdit *edit = input(dialog);
            AppFixture::click(edit);
            QVERIFY(edit->hasFocus());
            // Enter adds a line: it neither saves nor closes.
            const QStringList lines = typed.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(edit, Qt::Key_Return);
                typeInto(edit, lines.at(i));
            }
            // Return neither saved nor closed, so the dialog is still on top.
            QCOMPARE(app.top(), dialog);
            QCOMPARE(edit->text(), typed);
            AppFixture::click(action(dialog, "save"));
            // Closed at once, without waiting for the file.
            QCOMPARE(app.top(), page);
            // The save writes in the background, so this waits until the store file exists before
            // the restart.
            QVERIFY(AppFixture::waitFor([&] { return home.storeFileBytes().has_value(); }));
        }
        restartStore();
        AppFixture app({1280, 720});
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 2));
        QVERIFY(dialog);
        QCOMPARE(input(dialog)->text(), typed);
    }

    void clearingAndSaving_storesTheEmptyText()
    {
        TempDataHome home;
        // "old" is stored first, so an empty result proves the cleared text replaced it.
        QVERIFY(finishes(DataManager::saveNotes(1, QStringLiteral("old"))));
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 1);
        ui::AlertDialog *dialog = openDialog(app, page);
        QVERIFY(dialog);
        input(dialog)->clear();
        AppFixture::click(action(dialog, "save"));
        // The stored value reads back empty, not as "old".
        QCOMPARE(stored(1), QString());
        dialog = openDialog(app, page);
        QVERIFY(dialog);
        QCOMPARE(input(dialog)->text(), QString());
    }

    void savingUnchanged_keepsTheLineBreaksItCameWith_data()
    {
        QTest::addColumn<QString>("notes");
        // Each row holds line breaks other than a lone \n. Pressing Save without editing must
        // write back exactly the string that was stored.
        QTest::newRow("CR LF") << QStringLiteral("one\r\ntwo\r\n");
        QTest::newRow("lone CR") << QStringLiteral("one\rtwo");
        QTest::newRow("paragraph separator") << QStringLiteral("one\u2029two");
        QTest::newRow("mixed") << QStringLiteral("a\r\n\nb\r\u2028c\u2029");
    }
    void savingUnchanged_keepsTheLineBreaksItCameWith()
    {
        // Notes written by another program, or pasted there, keep their own breaks when the
        // user only looks at them and presses Save.
        QFETCH(QString, notes);
        TempDataHome home;
        QVERIFY(finishes(DataManager::saveNotes(6, notes)));
        AppFixture app({1280, 720});
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 6));
        QVERIFY(dialog);
        AppFixture::click(action(dialog, "save"));
        // The comparison is exact, so any change to the line breaks fails.
        QCOMPARE(stored(6), notes);
    }

    void cancelOrBarrier_storeNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("click outside") << QStringLiteral("barrier");
        QTest::newRow("back action while typing") << QStringLiteral("escape");
    }
    void cancelOrBarrier_storeNothing()
    {
        QFETCH(QString, how);
        TempDataHome home;
        // Settling lets the write finish, so the byte snapshot below reflects "kept".
        QVERIFY(finishes(DataManager::saveNotes(3, QStringLiteral("kept"))));
        AppFixture::settle();
        // The raw file bytes are taken here and compared after the close, so any rewrite of the
        // file shows.
        const auto bytes = home.storeFileBytes();
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 3);
        ui::AlertDialog *dialog = openDialog(app, page);
        QVERIFY(dialog);
        ui::GrowingTextEdit *edit = input(dialog);
        AppFixture::click(edit);
        // Text typed here and then abandoned by the close.
        QTest::keyClicks(edit, QStringLiteral(" and abandoned"));
        closeWithoutSaving(how, dialog);
        QCOMPARE(app.top(), page);
        AppFixture::settle();
        QCOMPARE(stored(3), QStringLiteral("kept"));
        // Unchanged bytes mean no write reached the file.
        QCOMPARE(home.storeFileBytes(), bytes);
        dialog = openDialog(app, page);
        QVERIFY(dialog);
        // Reopening shows the stored text, not the abandoned edit.
        QCOMPARE(input(dialog)->text(), QStringLiteral("kept"));
    }

    // The closing stores nothing, as before; what is new is the way back, offered only for a
    // text that differs from the one the dialog opened with.
    void closeWithoutSave_offersUndoForChangedText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("takenBack");   // characters erased again
        QTest::addColumn<bool>("pageClosed"); // the step page closed before Undo
        // In "back action, typed and taken back", x is typed and then erased, so the text equals
        // "kept" again and no Undo notice is expected, just as in the untouched row.
        const QString more = QStringLiteral(" and more");
        QTest::newRow("cancel") << QStringLiteral("cancel") << more << 0 << false;
        QTest::newRow("click outside") << QStringLiteral("barrier") << more << 0 << false;
        QTest::newRow("back action") << QStringLiteral("escape") << more << 0 << false;
        QTest::newRow("click outside, then the page closed")
            << QStringLiteral("barrier") << more << 0 << true;
        QTest::newRow("back action, untouched")
            << QStringLiteral("escape") << QString() << 0 << false;
        QTest::newRow("back action, typed and taken back")
            << QStringLiteral("escape") << QStringLiteral("x") << 1 << false;
    }
    void closeWithoutSave_offersUndoForChangedText()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(int, takenBack);
        QFETCH(bool, pageClosed);
        TempDataHome home;
        QVERIFY(finishes(DataManager::saveNotes(3, QStringLiteral("kept"))));
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 3);
        ui::AlertDialog *dialog = openDialog(app, page);
        QVERIFY(dialog);
        ui::GrowingTextEdit *edit = input(dialog);
        AppFixture::click(edit);
        // The cursor is moved to the end so the typed text is appended after "kept".
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, typed);
        for (int i = 0; i < takenBack; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        // The text at the moment of closing; comparing it with "kept" decides whether a notice
        // must appear.
        const QString abandoned = edit->text();
        closeWithoutSaving(how, dialog);
        QCOMPARE(app.top(), page);
        QCOMPARE(stored(3), QStringLiteral("kept"));
        // An unchanged text gets no notice, and the test ends here.
        if (abandoned == u"kept") {
            QVERIFY(!app.navigator()->notice() || !app.navigator()->notice()->isVisible());
            return;
        }

        QVERIFY(noticeShows(app));
        ui::Notice *notice = app.navigator()->notice();
        // Step 3's title is Frame, which the notice names.
        QCOMPARE(notice->text(), QStringLiteral("Your changes to Frame were not saved"));
        // The notice stays up for the undo period in kUndoVisibleMs.
        QCOMPARE(notice->visibleMs(), screens::kUndoVisibleMs);
        QVERIFY(notice->actionButton());
        QCOMPARE(notice->actionButton()->text(), QStringLiteral("Undo"));
        // In the pageClosed row the step page is closed with its back control before Undo, leaving
        // the home page on top.
        if (pageClosed) {
            AppFixture::click(part<QWidget>(page, QStringLiteral("leadingButton")));
            QTRY_VERIFY(app.top() == app.home());
        }

        // Undo hides the notice and reopens the dialog with the abandoned text.
        AppFixture::click(notice->actionButton());
        QVERIFY(!notice->isVisible());
        QVERIFY(AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }));
        dialog = app.topAs<ui::AlertDialog>();
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Frame"));
        QCOMPARE(input(dialog)->text(), abandoned);
        // The layer just under the reopened dialog must be a step-3 page, even in the row where
        // that page had been closed.
        auto *under =
            qobject_cast<StepScreen *>(app.navigator()->layerAt(app.navigator()->depth() - 2));
        QVERIFY(under && under->step() == 3);
        // Still unsaved: the store has not seen it, and Save keeps it.
        QCOMPARE(stored(3), QStringLiteral("kept"));
        // Only now does Save store the text.
        AppFixture::click(action(dialog, "save"));
        QCOMPARE(stored(3), abandoned);
    }

    // Anywhere inside the frame, in its padding, on its line or in the input's own room around
    // its text, a click puts the cursor in the text at the nearest place.
    void click_inTheFramePutsTheCursorAtTheNearestPlace_data()
    {
        QTest::addColumn<QString>("where");
        // Where the cursor goes: the line, and the place in it (-1 for its end).
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // The column is an index into the line, with -1 meaning the line's end.
        QTest::newRow("left padding, second line") << QStringLiteral("left") << 1 << 0;
        QTest::newRow("right padding, first line") << QStringLiteral("right") << 0 << -1;
        QTest::newRow("top padding, above the first line") << QStringLiteral("top") << 0 << 0;
        QTest::newRow("bottom padding, below the last line") << QStringLiteral("bottom") << 2 << -1;
        QTest::newRow("the frame's line, top left") << QStringLiteral("corner") << 0 << 0;
    }
    void click_inTheFramePutsTheCursorAtTheNearestPlace()
    {
        QFETCH(QString, where);
        QFETCH(int, line);
        QFETCH(int, column);
        TempDataHome home;
        // Three lines are stored and the store is restarted, so the dialog loads them from the
        // file.
        QVERIFY(finishes(DataManager::saveNotes(4, QStringLiteral("First line\nSecond\nThird"))));
        restartStore();
        AppFixture app({1280, 720});
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 4));
        QVERIFY(dialog);
        ui::GrowingTextEdit *edit = input(dialog);
        auto *frame = dialog->findChild<QWidget *>(QStringLiteral("notesFrame"));
        QVERIFY(frame);
        // The input has no focus before the click, so the click alone must give it.
        QVERIFY(!edit->hasFocus());
        // The text's lines, in the frame's coordinates.
        const QTextBlock block = edit->document()->findBlockByNumber(line);
        QTextCursor inLine(block);
        const QRect lineRect =
            edit->cursorRect(inLine).translated(edit->viewport()->mapTo(frame, QPoint(0, 0)));
        // The text rect is the edit's viewport in frame coordinates. Every click point must lie
        // outside it.
        const QRect text =
            QRect(edit->viewport()->mapTo(frame, QPoint(0, 0)), edit->viewport()->size());
        QPoint at;
        // Left and right points sit 2 or 3 pixels inside the frame's sides at the line's height.
        // Top and bottom points sit one pixel right of the viewport's left edge, near the frame's
        // top and bottom. The corner is (1, 1), on the frame's line.
        if (where == u"left")
            at = {2, lineRect.center().y()};
        else if (where == u"right")
            at = {frame->width() - 3, lineRect.center().y()};
        else if (where == u"top")
            at = {text.left() + 1, 2};
        else if (where == u"bottom")
            at = {text.left() + 1, frame->height() - 3};
        else
            at = {1, 1};
        // Outside the text, yet inside the frame.
        QVERIFY(!text.contains(at));
        QVERIFY(frame->rect().contains(at));
        // The click goes to the frame, not to the edit.
        AppFixture::click(frame, at);
        QVERIFY(edit->hasFocus());
        const QTextCursor cursor = edit->textCursor();
        QCOMPARE(cursor.blockNumber(), line);
        // The end of a line is the block length minus one, because length counts the block
        // separator. "First line" has length 11, so its end is 10.
        QCOMPARE(cursor.positionInBlock(), column < 0 ? cursor.block().length() - 1 : column);
    }

    void notesOfOneStep_neverShowInAnother()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        StepScreen *ideate = openStep(app, 4);
        ui::AlertDialog *dialog = openDialog(app, ideate);
        QVERIFY(dialog);
        AppFixture::click(input(dialog));
        QTest::keyClicks(input(dialog), QStringLiteral("ideate notes"));
        AppFixture::click(action(dialog, "save"));
        // Back to the home page before opening a different step.
        AppFixture::click(ideate->leadingButton());

        // Define is step 2 and holds nothing, so its dialog must open empty.
        StepScreen *define = openStep(app, 2);
        dialog = openDialog(app, define);
        QVERIFY(dialog);
        QCOMPARE(input(dialog)->text(), QString());
    }

    void longNotes_scrollInsideTheDialog()
    {
        TempDataHome home;
        QStringList lines;
        // Eighty lines are stored under step 5, more than a 720-pixel window can show.
        for (int i = 0; i < 80; ++i)
            lines << QStringLiteral("line %1").arg(i);
        QVERIFY(finishes(DataManager::saveNotes(5, lines.join(u'\n'))));
        AppFixture app({1280, 720});
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 5));
        QVERIFY(dialog);
        // The box must fit within the window's height.
        QVERIFY(dialog->box()->height() <= 720);
        // The dialog fills the window's height and the text scrolls inside the input, which
        // stays whole in the dialog.
        QVERIFY(dialog->box()->height() >= 720 - 2 * ui::AlertDialog::kMinMargin - 1);
        ui::GrowingTextEdit *edit = input(dialog);
        QVERIFY(edit->verticalScrollBar()->isVisible());
        QVERIFY(edit->verticalScrollBar()->maximum() > 0);
        // Only the input scrolls; the dialog's own content area does not.
        QCOMPARE(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
        QVERIFY(dialog->box()->rect().contains(geometryIn(edit, dialog->box())));
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
        AppFixture::settle();
        // Once scrolled to the bottom, the line just above the viewport's lower edge must be the
        // last of the 80.
        QCOMPARE(edit->cursorForPosition(QPoint(1, edit->viewport()->height() - 4)).block().text(),
                 QStringLiteral("line 79"));
    }

    void typingPastTheWindow_keepsTheCursorInView()
    {
        TempDataHome home;
        // A 400-pixel window cannot show the 41 lines typed below.
        AppFixture app({1280, 400});
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 3));
        QVERIFY(dialog);
        ui::GrowingTextEdit *edit = input(dialog);
        AppFixture::click(edit);
        for (int i = 0; i < 40; ++i) {
            QTest::keyClicks(edit, QStringLiteral("line"));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QTest::keyClicks(edit, QStringLiteral("last"));
        AppFixture::settle();
        QScrollArea *area = dialog->contentArea();
        // The input must have scrolled to follow the cursor.
        QVERIFY(edit->verticalScrollBar()->value() > 0);
        // The cursor rect is mapped from the input's viewport into the content area's viewport. It
        // must be visible in both.
        const QRect cursor(edit->viewport()->mapTo(area->viewport(), edit->cursorRect().topLeft()),
                           edit->cursorRect().size());
        QVERIFY(area->viewport()->rect().contains(cursor));
        QVERIFY(edit->viewport()->rect().contains(edit->cursorRect()));
    }

    // Wide enough to write in on a desktop, never wider than the window leaves room for; as
    // tall as its text needs, up to the window's height.
    void dialogSize_followsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("width");
        // On a desktop the width stays 640, even in a 3840-pixel window. On a phone it is the
        // window's width minus 24 on each side, so 360 gives 312.
        QTest::newRow("1280x720") << QSize(1280, 720) << false << 640;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << false << 640;
        QTest::newRow("phone 360x640") << QSize(360, 640) << true << 360 - 2 * 24;
        QTest::newRow("phone landscape 640x360") << QSize(640, 360) << true << 640 - 2 * 24;
    }
    void dialogSize_followsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, phone);
        QFETCH(int, width);
        TempDataHome home;
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("line %1").arg(i);
        // 400 lines go under step 2, while step 1 stays empty for the first dialog.
        QVERIFY(finishes(DataManager::saveNotes(2, lines.join(u'\n'))));
        AppFixture app(window, phone);
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 1));
        QVERIFY(dialog);
        QCOMPARE(dialog->box()->width(), width);
        // The box is centred: (1280 - 640) / 2 = 320 on a desktop, and (360 - 312) / 2 = 24 on the
        // phone.
        QCOMPARE(dialog->box()->x(), (window.width() - width) / 2);
        ui::GrowingTextEdit *empty = input(dialog);
        // Even empty, the input is a box of several lines at the pages' text size.
        QCOMPARE(empty->font().pixelSize(), 18);
        // Five lines' height at the input's font, used as the empty input's lower bound.
        const int fiveLines = 5 * QFontMetrics(empty->font()).lineSpacing();
        QVERIFY2(empty->height() >= fiveLines,
                 qPrintable(QStringLiteral("%1 < %2").arg(empty->height()).arg(fiveLines)));
        // The empty input is at least five lines tall but less than eight.
        QVERIFY(empty->height() < fiveLines + 3 * QFontMetrics(empty->font()).lineSpacing());
        // Unless the window is under 400 pixels tall, the empty dialog takes less than half its
        // height.
        QVERIFY(dialog->box()->height() < window.height() / 2 || window.height() < 400);
        AppFixture::click(action(dialog, "cancel"));

        // Long notes: the dialog takes the window's height, less its margins, and no more.
        dialog = openDialog(app, openStep(app, 2));
        QVERIFY(dialog);
        QCOMPARE(dialog->box()->width(), width);
        // With 400 lines, the box takes exactly the window's height less the two margins, and the
        // input scrolls.
        QCOMPARE(dialog->box()->height(), window.height() - 2 * ui::AlertDialog::kMinMargin);
        QVERIFY(input(dialog)->verticalScrollBar()->maximum() > 0);
    }

    // Closing the window while the dialog holds edits asks first.
    void closeWithEdits_asksFirst_data()
    {
        // answer is the object name of the prompt button to press, or empty for a click outside
        // the prompt. closed is whether the window ends up hidden.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("Save") << QStringLiteral("promptSave") << true
                              << QStringLiteral("kept\nnew");
        QTest::newRow("Discard") << QStringLiteral("promptDiscard") << true
                                 << QStringLiteral("kept");
        QTest::newRow("Cancel") << QStringLiteral("promptCancel") << false
                                << QStringLiteral("kept");
        QTest::newRow("click outside") << QString() << false << QStringLiteral("kept");
    }
    void closeWithEdits_asksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(QString, storedAfter);
        TempDataHome home;
        QVERIFY(finishes(DataManager::saveNotes(4, QStringLiteral("kept"))));
        AppFixture app({1280, 720});
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 4));
        QVERIFY(dialog);
        ui::GrowingTextEdit *edit = input(dialog);
        AppFixture::click(edit);
        edit->moveCursor(QTextCursor::End);
        // This adds "\nnew" after "kept", giving the text that Save is expected to store.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("new"));

        // close() returns false because the close is held back while the prompt asks.
        QVERIFY(!app.window().close());
        AppFixture::settle();
        auto *prompt = app.topAs<ui::AlertDialog>();
        QVERIFY(prompt && prompt != dialog);
        QCOMPARE(prompt->titleLabel()->text(), QStringLiteral("Save your notes on Ideate?"));
        // The question is whole, however many lines it takes, and inside its box.
        QLabel *question = prompt->titleLabel();
        // The label is at least as tall as its wrapped text needs at its width.
        QVERIFY(question->height() >= question->heightForWidth(question->width()));
        QVERIFY(prompt->box()->rect().contains(geometryIn(question, prompt->box())));
        QStringList labels;
        for (QAbstractButton *b : prompt->actions())
            labels << b->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("Save"), QStringLiteral("Discard"),
                                      QStringLiteral("Cancel")}));
        // A second close while it asks changes nothing.
        QVERIFY(!app.window().close());
        AppFixture::settle();
        QCOMPARE(app.top(), prompt);

        // An empty answer clicks at (5, 5), outside the prompt's box.
        if (answer.isEmpty())
            AppFixture::click(prompt, QPoint(5, 5));
        else
            AppFixture::click(prompt->findChild<QAbstractButton *>(answer));
        // QTRY waits for the window to hide. Save and Discard close it; Cancel and a click outside
        // do not.
        QTRY_COMPARE(app.window().isVisible(), !closed);
        // Only Save stores the edit; every other answer leaves "kept".
        QCOMPARE(stored(4), storedAfter);
        if (!closed) {
            // The dialog is as it was, edits and all.
            QCOMPARE(app.top(), dialog);
            QCOMPARE(edit->text(), QStringLiteral("kept\nnew"));
        }
    }

    void closeWithoutEdits_asksNothing()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        ui::AlertDialog *dialog = openDialog(app, openStep(app, 4));
        QVERIFY(dialog);
        ui::GrowingTextEdit *edit = input(dialog);
        AppFixture::click(edit);
        // Typing x and erasing it leaves the text as it opened, so closing must not prompt.
        QTest::keyClicks(edit, QStringLiteral("x"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Ctrl+Q closes the window as its close button does.
        QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!app.window().isVisible());
    }

    void pageClosedWhileLoading_opensNoDialog()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 6);
        // Press and close before the event loop delivers the notes.
        QTest::mouseClick(part<ui::RaisedButton>(page, QStringLiteral("addNotes")), Qt::LeftButton);
        QTest::mouseClick(page->leadingButton(), Qt::LeftButton);
        // Once idle, the load has answered, and its answer must not open a dialog over the home
        // page.
        QVERIFY(support::runUntilIdle());
        QCOMPARE(app.top(), app.home());
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void failedLoad_opensNoDialog_thenRetries()
    {
        TempDataHome home;
        // An unreadable file makes the load fail. No dialog opens, and the step page stays on top.
        QVERIFY(home.writeStoreFile("not json"));
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 1);
        AppFixture::click(part<ui::RaisedButton>(page, QStringLiteral("addNotes")));
        QVERIFY(support::runUntilIdle());
        QCOMPARE(app.top(), page);
        // Once the file is mended, the next press opens the dialog without a restart.
        QVERIFY(home.writeStoreFile("{\"voq.STEP_1\":\"back\"}"));
        ui::AlertDialog *dialog = openDialog(app, page);
        QVERIFY(dialog);
        QCOMPARE(input(dialog)->text(), QStringLiteral("back"));
    }

    void failedWrite_showsANotice_andKeepsTheText()
    {
        TempDataHome home;
        AppFixture app({1280, 720});
        StepScreen *page = openStep(app, 4);
        ui::AlertDialog *dialog = openDialog(app, page);
        QVERIFY(dialog);
        // The directory is blocked only after the dialog opened, so the store is already open and
        // only the write fails.
        QVERIFY(blockStoreDirectory(home));
        AppFixture::click(input(dialog));
        QTest::keyClicks(input(dialog), QStringLiteral("precious"));
        AppFixture::click(action(dialog, "save"));
        QCOMPARE(app.top(), page);
        QVERIFY(noticeShows(app));
        QCOMPARE(app.navigator()->notice()->text(),
                 QStringLiteral("Your notes could not be saved to disk."));
        // The text is still there for this run.
        QCOMPARE(stored(4), QStringLiteral("precious"));
        // The notice's own dismiss button hides it.
        AppFixture::click(app.navigator()->notice()->dismissButton());
        QVERIFY(!app.navigator()->notice()->isVisible());
    }

    void failureNotice_blocksNoControl_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("desktop") << QSize(1280, 720);
        QTest::newRow("portrait") << QSize(720, 1000);
        // The rows cover desktop, portrait and a small window.
        QTest::newRow("small") << QSize(400, 700);
    }
    void failureNotice_blocksNoControl()
    {
        QFETCH(QSize, window);
        TempDataHome home;
        AppFixture app(window);
        StepScreen *page = openStep(app, 2);
        ui::AlertDialog *dialog = openDialog(app, page);
        QVERIFY(dialog);
        QVERIFY(blockStoreDirectory(home));
        AppFixture::click(action(dialog, "save"));
        // Saving into the blocked directory raises the failure notice.
        QVERIFY(noticeShows(app));
        ui::Notice *notice = app.navigator()->notice();

        // It lies under the title bar, clear of both buttons.
        const QRect shown = geometryIn(notice, &app.window());
        // The notice's top is at or below the title bar's height.
        QVERIFY(shown.top() >= ui::PageFrame::kTitleBarHeight);
        for (QWidget *button :
             {static_cast<QWidget *>(part<ui::RaisedButton>(page, QStringLiteral("moreInfo"))),
              static_cast<QWidget *>(part<ui::RaisedButton>(page, QStringLiteral("addNotes")))})
            QVERIFY(!shown.intersects(geometryIn(button, &app.window())));

        // Clicks through the window reach the page below it, on the buttons and on the notice.
        QWindow *handle = app.window().windowHandle();
        // Each click goes through the window handle, so routing picks the receiver, and a settle
        // follows.
        auto clickAt = [&](QWidget *w) {
            QTest::mouseClick(handle, Qt::LeftButton, {},
                              w->mapTo(&app.window(), w->rect().center()));
            AppFixture::settle();
        };
        // The spy counts clicks that reach More Info.
        QSignalSpy moreInfo(part<ui::RaisedButton>(page, QStringLiteral("moreInfo")),
                            &QAbstractButton::clicked);
        clickAt(part<ui::RaisedButton>(page, QStringLiteral("moreInfo")));
        QCOMPARE(moreInfo.size(), 1);
        QVERIFY(notice->isVisible());
        // At the notice's centre, childAt resolves to neither the notice nor any of its children,
        // so the window's hit testing passes through the notice to what lies beneath it.
        QWidget *under = app.window().childAt(shown.center());
        QVERIFY(under != notice && !notice->isAncestorOf(under));
        // Add Notes still works while the notice shows. The dialog opens, and the notice stays
        // visible.
        clickAt(part<ui::RaisedButton>(page, QStringLiteral("addNotes")));
        QVERIFY(AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }));
        QVERIFY(notice->isVisible());
        // Only its own control dismisses it.
        clickAt(notice->dismissButton());
        QVERIFY(!notice->isVisible());
    }
};

VOQ_TEST_MAIN(TestNotesDialog)
#include "tst_notesdialog.moc"
