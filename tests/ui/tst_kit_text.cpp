// The widget kit's text: the growing text input keeps what is typed, line breaks and all; the
// HTML view lays out the fragments of the pages.
#include "support/KitTest.h"

#include "ui/GrowingTextEdit.h"
#include "ui/HtmlView.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QTextBlock>
#include <QTextLayout>

class TestKitText : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        QVERIFY(edit.heightForWidth(200) >= oneLine + 2 * edit.fontMetrics().height());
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
};

VOQ_KIT_TEST_MAIN(TestKitText)
#include "tst_kit_text.moc"
