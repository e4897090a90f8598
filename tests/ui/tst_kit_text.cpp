// The widget kit's text: the growing text input keeps what is typed, line breaks and all; the
// HTML view lays out the fragments of the pages.
#include "support/KitTest.h"

#include "ui/GrowingTextEdit.h"
#include "ui/HtmlView.h"
#include "ui/TitleMenuButton.h"
#include "ui/WordDiff.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

class TestKitText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleMenuButton_showsItsWholeChoiceAtItsOwnSize_data()
    {
        // Names whose glyphs end on a fraction of a pixel, in the font the title bar uses.
        QTest::addColumn<QString>("choice");
        QTest::newRow("My notes") << QStringLiteral("My notes");
        QTest::newRow("project") << QStringLiteral("Clinic intake");
        QTest::newRow("one letter") << QStringLiteral("W");
        QTest::newRow("accents") << QStringLiteral("\u00C9tude caf\u00E9");
    }

    void titleMenuButton_showsItsWholeChoiceAtItsOwnSize()
    {
        QFETCH(QString, choice);
        ui::TitleMenuButton button;
        button.setChoice(choice);
        button.resize(button.sizeHint());
        QCOMPARE(button.shownText(), choice);
    }

    void titleMenuButton_longChoice_isElidedInTheMiddleAtItsGreatestWidth()
    {
        ui::TitleMenuButton button;
        button.setMaximumTextWidth(120);
        const QString choice = QStringLiteral("Clinic intake and follow-up study, second year");
        button.setChoice(choice);
        button.resize(button.sizeHint());
        const QString shown = button.shownText();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Cl")));
        QVERIFY(shown.endsWith(QStringLiteral("ar")));
        QVERIFY(qCeil(QFontMetricsF(button.font()).horizontalAdvance(shown)) <= 120);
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
        QVERIFY(edit.heightForWidth(200) >= oneLine + 2 * edit.fontMetrics().height());
    }

    // A bulleted item as a reader expects it: the bullet as large as the text calls for, on the
    // middle of the line's small letters, a clear gap before the word.
    void htmlView_bulletsMatchTheirText_data()
    {
        QTest::addColumn<int>("px");
        QTest::newRow("18 px") << 18;
        QTest::newRow("24 px") << 24;
    }
    void htmlView_bulletsMatchTheirText()
    {
        QFETCH(int, px);
        ui::HtmlView view;
        view.setFragment(QStringLiteral("<ul>\n    <li><span style=\"font-size: %1px;\"><strong>"
                                        "xxxx</strong> xxxx</span></li>\n</ul>\n")
                             .arg(px));
        view.resize(300, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.viewport()->grab().toImage();
        // Ink on the first line, column by column: the bullet, then the first letter.
        QFont font = view.font();
        font.setPixelSize(px);
        const QFontMetrics fm(font);
        const QTextBlock item = view.document()->firstBlock();
        const QTextLine line = item.layout()->lineAt(0);
        const QPointF origin = view.document()->documentLayout()->blockBoundingRect(item).topLeft();
        const int textLeft = qRound(origin.x() + line.naturalTextRect().left());
        const int baseline = qRound(origin.y() + line.y() + line.ascent());
        auto inked = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 160; };
        QRect bullet;
        for (int x = 0; x < textLeft; ++x) {
            for (int y = 0; y < shot.height(); ++y) {
                if (inked(x, y))
                    bullet |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(!bullet.isEmpty(), "no bullet");
        int firstInk = textLeft;
        while (firstInk < shot.width() && ![&] {
            for (int y = baseline - fm.xHeight(); y < baseline; ++y) {
                if (inked(firstInk, y))
                    return true;
            }
            return false;
        }())
            ++firstInk;
        // About a third of the line high, as the text's own bullet glyph is.
        QVERIFY2(bullet.height() >= px / 4, qPrintable(QString::number(bullet.height())));
        // Its middle within the band of the small letters, near that band's middle.
        const qreal middle = bullet.top() + bullet.height() / 2.0;
        const qreal xMiddle = baseline - fm.xHeight() / 2.0;
        QVERIFY2(qAbs(middle - xMiddle) <= fm.xHeight() / 4.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(middle).arg(xMiddle)));
        // A gap of at least a quarter of the text's size before the word.
        QVERIFY2(firstInk - (bullet.right() + 1) >= px / 4,
                 qPrintable(QString::number(firstInk - (bullet.right() + 1))));
    }

    // A long text that grows in full shows at once, is measured a slice at a time, and ends at
    // the height a plain editor gives it; every part scrolled to is drawn.
    void growingTextEdit_longText_measuredInSlices()
    {
        QStringList lines;
        for (int i = 0; i < 6000; ++i)
            lines << QStringLiteral("Line %1 of notes long enough to wrap now and then.").arg(i);
        ui::GrowingTextEdit edit;
        edit.setReadOnly(true);
        edit.document()->setDocumentMargin(0);
        edit.setText(lines.join(u'\n'));
        edit.resize(400, 300);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Shown before the end of the text was laid out.
        QCOMPARE(edit.document()->lastBlock().layout()->lineCount(), 0);

        // The plain editor's own measure of the same text at the same width.
        QPlainTextEdit plain;
        plain.setFrameShape(QFrame::NoFrame);
        plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain.setFont(edit.font());
        plain.document()->setDocumentMargin(0);
        plain.setPlainText(lines.join(u'\n'));
        plain.resize(edit.viewport()->width(), 300);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QCOMPARE(plain.viewport()->width(), edit.viewport()->width());
        qreal exact = 0;
        for (QTextBlock b = plain.document()->begin(); b.isValid(); b = b.next())
            exact += plain.document()->documentLayout()->blockBoundingRect(b).height();
        // Around the text, the room of the focus ring; the viewport reaches one pixel into it
        // below.
        const int chrome = edit.height() - edit.viewport()->height() + 1;
        QTRY_COMPARE_WITH_TIMEOUT(edit.heightForWidth(400), qCeil(exact) + chrome, 30000);
        // The view never scrolls itself: its parent's area scrolls it.
        QCOMPARE(edit.verticalScrollBar()->maximum(), 0);

        edit.resize(400, edit.heightForWidth(400));
        const QRect last(0, edit.height() - 60, edit.width(), 60);
        const QImage bottom = edit.viewport()->grab(last).toImage();
        int ink = 0;
        for (int y = 0; y < bottom.height(); ++y)
            for (int x = 0; x < bottom.width(); ++x)
                ink += qGray(bottom.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY(ink > 50);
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

    void wordDiff_marksWholeWordsAddedAndRemoved_data()
    {
        using Kind = ui::DiffRun::Kind;
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<ui::DiffRun>>("runs");
        const auto same = [](const char *t) {
            return ui::DiffRun{Kind::Same, QString::fromUtf8(t)};
        };
        const auto added = [](const char *t) {
            return ui::DiffRun{Kind::Added, QString::fromUtf8(t)};
        };
        const auto removed = [](const char *t) {
            return ui::DiffRun{Kind::Removed, QString::fromUtf8(t)};
        };
        QTest::newRow("the same") << QStringLiteral("one two") << QStringLiteral("one two")
                                  << QList{same("one two")};
        QTest::newRow("both empty") << QString() << QString() << QList<ui::DiffRun>{};
        QTest::newRow("from nothing")
            << QString() << QStringLiteral("new text") << QList{added("new text")};
        QTest::newRow("to nothing")
            << QStringLiteral("old text") << QString() << QList{removed("old text")};
        // A changed word is the old word removed, then the new one: never a few letters.
        QTest::newRow("a word replaced")
            << QStringLiteral("ask the nurses first") << QStringLiteral("ask the patients first")
            << QList{same("ask the "), removed("nurses"), added("patients"), same(" first")};
        QTest::newRow("a word added at the end")
            << QStringLiteral("ask") << QStringLiteral("ask twice")
            << QList{same("ask"), added(" twice")};
        QTest::newRow("a word removed in the middle")
            << QStringLiteral("a very long day") << QStringLiteral("a long day")
            << QList{same("a "), removed("very "), same("long day")};
        QTest::newRow("punctuation on its own")
            << QStringLiteral("done.") << QStringLiteral("done!")
            << QList{same("done"), removed("."), added("!")};
        QTest::newRow("a new line")
            << QStringLiteral("first\nsecond") << QStringLiteral("first\n\nsecond")
            << QList{same("first"), removed("\n"), added("\n\n"), same("second")};
        QTest::newRow("markup is text")
            << QStringLiteral("<b>bold</b>") << QStringLiteral("<i>bold</i>")
            << QList{same("<"),    removed("b"), added("i"), same(">bold</"),
                     removed("b"), added("i"),   same(">")};
        QTest::newRow("accents and an emoji")
            << QStringLiteral("caf\u00E9 \U0001F600") << QStringLiteral("caf\u00E9 \U0001F622")
            << QList{same("caf\u00E9 "), removed("\U0001F600"), added("\U0001F622")};
    }

    void wordDiff_marksWholeWordsAddedAndRemoved()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<ui::DiffRun>, runs);
        const QList<ui::DiffRun> got = ui::wordDiff(from, to);
        if (got != runs) {
            for (const ui::DiffRun &run : got)
                qWarning() << int(run.kind) << run.text;
        }
        QCOMPARE(got, runs);
    }

    void wordDiff_spellsBothTextsWhateverTheEdits()
    {
        // Random edits of a random text: the runs always give back both sides whole, and no
        // two neighbours are of one kind.
        const QStringList words{QStringLiteral("need"), QStringLiteral("team"),
                                QStringLiteral(" "),    QStringLiteral("\n"),
                                QStringLiteral(","),    QStringLiteral("care"),
                                QStringLiteral("plan")};
        QRandomGenerator random(20261217);
        const auto text = [&](int count) {
            QString out;
            for (int i = 0; i < count; ++i)
                out += words.at(random.bounded(int(words.size())));
            return out;
        };
        for (int round = 0; round < 200; ++round) {
            const QString from = text(random.bounded(40));
            QString to = from;
            for (int edits = random.bounded(5); edits > 0; --edits) {
                const int at = to.isEmpty() ? 0 : random.bounded(int(to.size()));
                to.remove(at, random.bounded(6));
                to.insert(std::min(at, int(to.size())), text(random.bounded(3)));
            }
            QString older;
            QString newer;
            const QList<ui::DiffRun> runs = ui::wordDiff(from, to);
            for (qsizetype i = 0; i < runs.size(); ++i) {
                const ui::DiffRun &run = runs.at(i);
                QVERIFY(!run.text.isEmpty());
                if (i > 0)
                    QVERIFY(runs.at(i - 1).kind != run.kind);
                if (run.kind != ui::DiffRun::Kind::Added)
                    older += run.text;
                if (run.kind != ui::DiffRun::Kind::Removed)
                    newer += run.text;
            }
            QCOMPARE(older, from);
            QCOMPARE(newer, to);
        }
    }
};

VOQ_KIT_TEST_MAIN(TestKitText)
#include "tst_kit_text.moc"
