// The widget kit on its own: the page stack, the growing text input, pictures and cards.
#include "support/AppFixture.h"

#include "ui/Card.h"
#include "ui/GrowingTextEdit.h"
#include "ui/HtmlView.h"
#include "ui/IconButton.h"
#include "ui/ImageView.h"
#include "ui/Navigator.h"
#include "ui/PageFrame.h"
#include "ui/PopupMenu.h"
#include "ui/TextRow.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

namespace {

QString writePicture(const QTemporaryDir &dir, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QString path = dir.filePath(QStringLiteral("p.png"));
    image.save(path);
    return path;
}

} // namespace

class TestKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        QPointer<ui::PageFrame> pageGuard(page);
        nav.push(page);
        QCOMPARE(nav.top(), page);
        QCOMPARE(page->geometry(), nav.rect());
        // The covered page stays alive (only hidden while an opaque page covers it).
        QVERIFY(!home->isVisible());

        auto *overlay = new QWidget;
        nav.push(overlay, ui::Navigator::LayerKind::Overlay);
        QVERIFY(page->isVisible()); // an overlay leaves the page below in sight
        QCOMPARE(ui::Navigator::of(overlay), &nav);

        QTest::keyClick(&nav, Qt::Key_Escape);
        QCOMPARE(nav.top(), page);
        AppFixture::click(page->leadingButton());
        QCOMPARE(nav.top(), home);
        QVERIFY(home->isVisible());
        // A popped page no longer finds the stack, even before it is deleted.
        QVERIFY(!pageGuard || !ui::Navigator::of(pageGuard));
        QTRY_VERIFY(!pageGuard);

        nav.pop();
        QTest::keyClick(&nav, Qt::Key_Escape);
        QCOMPARE(nav.top(), home);
        QCOMPARE(nav.depth(), 1);
    }

    void navigator_resizesEveryLayer()
    {
        ui::Navigator nav(new QWidget);
        nav.resize(300, 200);
        nav.show();
        auto *page = new QWidget;
        nav.push(page);
        nav.resize(500, 700);
        AppFixture::settle();
        QCOMPARE(page->size(), QSize(500, 700));
        QCOMPARE(nav.home()->size(), QSize(500, 700));
    }

    void growingTextEdit_keepsTheTextAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("lines") << QStringLiteral("one\ntwo\n\nfour\n");
        QTest::newRow("non-breaking space") << QStringLiteral("a\u00A0b");
        QTest::newRow("tabs and quotes") << QStringLiteral("\t\"x\" \\ 'y'");
        QTest::newRow("markup") << QStringLiteral("<b>x</b> &amp;");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 caf\u00E9");
        QTest::newRow("CR LF") << QStringLiteral("one\r\ntwo\r\n");
        QTest::newRow("lone CR") << QStringLiteral("one\rtwo\r\r");
        QTest::newRow("paragraph and line separators") << QStringLiteral("one\u2029two\u2028three");
        QTest::newRow("mixed breaks") << QStringLiteral("\r\n\n\r\u2029x\r\n\r");
        QTest::newRow("frame markers") << QStringLiteral("a\uFDD0b\uFDD1c");
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    }
    void growingTextEdit_keepsTheTextAsTyped()
    {
        QFETCH(QString, text);
        ui::GrowingTextEdit edit;
        edit.setText(text);
        QCOMPARE(edit.text(), text);
    }

    void growingTextEdit_keepsForeignBreaksAroundAnEdit()
    {
        // A new line typed into text that came with CR LF ends with a line feed; the breaks the
        // text came with stay where they were.
        ui::GrowingTextEdit edit;
        edit.setText(QStringLiteral("ab\r\ncd\rend"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(1);
        edit.setTextCursor(cursor);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, QStringLiteral("X"));
        QCOMPARE(edit.text(), QStringLiteral("a\nXb\r\ncd\rend"));
        cursor = edit.textCursor();
        cursor.movePosition(QTextCursor::End);
        edit.setTextCursor(cursor);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), QStringLiteral("a\nXb\r\ncd\rend\n"));
        // Joining two lines removes the break between them, and only that one.
        cursor.setPosition(edit.document()->findBlockByNumber(2).position());
        edit.setTextCursor(cursor);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("a\nXbcd\rend\n"));
        // Pasted lines are the user's own: they end with line feeds, and the break after the
        // line they land in stays.
        QGuiApplication::clipboard()->setText(QStringLiteral("1\n2"));
        cursor.setPosition(edit.document()->findBlockByNumber(1).position() + 1);
        edit.setTextCursor(cursor);
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("a\nX1\n2bcd\rend\n"));
    }

    void growingTextEdit_growsAndEnterAddsALine()
    {
        ui::GrowingTextEdit edit;
        edit.resize(200, edit.sizeHint().height());
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const int oneLine = edit.heightForWidth(200);
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("first"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Enter, Qt::ShiftModifier);
        QTest::keyClicks(&edit, QStringLiteral("third"));
        QCOMPARE(edit.text(), QStringLiteral("first\n\nthird"));
        QVERIFY(edit.heightForWidth(200) > 2 * oneLine);
    }

    void htmlView_loneLineBreakIsOneEmptyLine()
    {
        ui::HtmlView view;
        view.setFragment(QStringLiteral("<p><span style=\"font-size: 18px;\">Text</span></p>\n"
                                        "<p><span style=\"font-size: 18px;\"><br></span></p>\n"));
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTextDocument *doc = view.document();
        QCOMPARE(doc->blockCount(), 2);
        const QTextBlock text = doc->firstBlock();
        const QTextBlock empty = doc->lastBlock();
        QCOMPARE(empty.text(), QString());
        QCOMPARE(empty.layout()->lineCount(), 1);
        // The empty line is as tall as a line of text at the same size, not two of them.
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        QCOMPARE(layout->blockBoundingRect(empty).height(),
                 layout->blockBoundingRect(text).height());
        QCOMPARE(qRound(empty.layout()->lineAt(0).height()),
                 qRound(text.layout()->lineAt(0).height()));
    }

    void imageView_naturalAndFill()
    {
        QTemporaryDir dir;
        const QString path = writePicture(dir, {400, 100});
        ui::ImageView natural(path, ui::ImageView::Mode::Natural);
        QCOMPARE(natural.naturalSize(), QSize(400, 100));
        QCOMPARE(natural.heightForWidth(200), 50);  // shrunk with its aspect
        QCOMPARE(natural.heightForWidth(800), 100); // never enlarged
        natural.resize(800, 100);
        QCOMPARE(natural.pictureRect(), QRect(200, 0, 400, 100)); // centred

        ui::ImageView fill(path, ui::ImageView::Mode::Fill);
        fill.resize(10, 50);
        QCOMPARE(fill.sizeHint(), QSize(200, 50)); // the width its height calls for
        fill.setMaximumFillWidth(120);
        QCOMPARE(fill.sizeHint().width(), 120);
        QCOMPARE(fill.pictureRect(), fill.rect());

        ui::ImageView missing(dir.filePath(QStringLiteral("none.png")), ui::ImageView::Mode::Fill);
        QVERIFY(missing.naturalSize().isEmpty());
        missing.resize(50, 50);
        missing.grab(); // paints nothing, and does not fail
    }

    void card_shadowSitsUnderIt()
    {
        QWidget parent;
        parent.resize(300, 300);
        auto *card = new ui::Card(&parent);
        card->setElevation(5);
        card->setRadius(10);
        card->setGeometry(50, 60, 100, 80);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(card->contentInset(), 3);
        QWidget *shadow = nullptr;
        for (QWidget *w : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != card)
                shadow = w;
        QVERIFY(shadow);
        QVERIFY(shadow->geometry().contains(card->geometry()));
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
        card->move(10, 10);
        QVERIFY(shadow->geometry().contains(card->geometry()));
    }

    void popupMenu_handsOnTheValue()
    {
        QWidget anchor;
        anchor.resize(30, 30);
        anchor.show();
        auto *menu = new ui::PopupMenu(&anchor);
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
};

VOQ_TEST_MAIN(TestKit)
#include "tst_kit.moc"
