// The focus ring against what it marks, through the real window: on every text a user can reach
// with Tab, on every page, rested and scrolled, the ring lies around the text and never over it.
// Registered twice, at 100% and at 200% display scaling.
#include "support/AppFixture.h"
#include "support/FreshRunTest.h"

#include "notes/DataManager.h"
#include "ui/FocusChain.h"
#include "ui/GrowingTextEdit.h"
#include "ui/HtmlView.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>

using notes::DataManager;

namespace {

// The texts of `layer` that Tab stops at, top to bottom.
QList<QAbstractScrollArea *> focusableTexts(QWidget *layer)
{
    QList<QAbstractScrollArea *> texts;
    for (auto *view : layer->findChildren<QAbstractScrollArea *>()) {
        const bool text =
            qobject_cast<ui::HtmlView *>(view) || qobject_cast<QPlainTextEdit *>(view);
        if (text && view->isVisibleTo(layer) && (view->focusPolicy() & Qt::TabFocus))
            texts.append(view);
    }
    return texts;
}

// Where a rectangle of `widget` is in the window's grabbed pixels.
QRect devicePixels(const QWidget *widget, const QRect &rect, qreal scale)
{
    const QRect logical = rect.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
    return {qRound(logical.x() * scale), qRound(logical.y() * scale),
            qRound(logical.width() * scale), qRound(logical.height() * scale)};
}

// The pixels that differ between two grabs, as one bounding rectangle, and those of them that lie
// in `forbidden`.
struct Difference {
    QRect bounds;
    QList<QPoint> inside;
};
Difference compare(const QImage &a, const QImage &b, const QRect &forbidden)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            d.bounds |= QRect(x, y, 1, 1);
            if (forbidden.contains(x, y))
                d.inside.append({x, y});
        }
    }
    return d;
}

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two.
qreal luminance(QRgb c)
{
    auto channel = [](int v) {
        const qreal s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
qreal contrast(QRgb a, QRgb b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A user's name for a control.
QString controlName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    const QString name = iface ? iface->text(QAccessible::Name) : QString();
    return name.isEmpty() ? w->objectName() : name;
}

} // namespace

class TestFocusRing : public FreshRunTest {
    Q_OBJECT
private Q_SLOTS:
    void ring_neverLiesOverText_data();
    void ring_neverLiesOverText();
    void ring_standsOutFromWhatItCovers_data();
    void ring_standsOutFromWhatItCovers();
};

void TestFocusRing::ring_neverLiesOverText_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scrolled");
    const QStringList pages{
        QStringLiteral("home"),   QStringLiteral("state 1"), QStringLiteral("state 2"),
        QStringLiteral("step 1"), QStringLiteral("step 2"),  QStringLiteral("step 3"),
        QStringLiteral("step 4"), QStringLiteral("step 5"),  QStringLiteral("step 6"),
        QStringLiteral("report"), QStringLiteral("dialog")};
    // A wide window where most texts fit, and a small upright one where they scroll.
    const struct {
        const char *name;
        QSize size;
    } shapes[] = {{"1280x720", {1280, 720}}, {"480x640", {480, 640}}};
    for (const auto &shape : shapes) {
        for (const QString &page : pages) {
            for (const bool scrolled : {false, true}) {
                QTest::addRow("%s, %s%s", qPrintable(page), shape.name,
                              scrolled ? ", scrolled" : "")
                    << page << shape.size << scrolled;
            }
        }
    }
}

void TestFocusRing::ring_neverLiesOverText()
{
    QFETCH(QString, where);
    QFETCH(QSize, size);
    QFETCH(bool, scrolled);
    // Notes whose first letters stand at the text's very edge.
    const QString notes = QStringLiteral("The first idea\nThe second one, long enough to wrap "
                                         "around in a narrow window at least once or twice\n"
                                         "Third\nFourth\nFifth\nSixth\nSeventh");
    for (int step = 1; step <= 6; ++step)
        DataManager::saveNotes(step, notes);
    AppFixture app(size);
    QVERIFY(openByName(app, where));
    AppFixture::settle();
    const qreal scale = app.window().devicePixelRatio();
    QWidget *layer = app.top();

    const QList<QAbstractScrollArea *> texts = focusableTexts(layer);
    QVERIFY2(!texts.isEmpty(), "no text to focus");
    for (QAbstractScrollArea *text : texts) {
        {
            for (QWidget *up = text->parentWidget(); up; up = up->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(up)) {
                    // The whole box with room around it (ensureWidgetVisible() would show only
                    // the text cursor of an input).
                    const QPoint at = text->mapTo(area->widget(), QPoint(0, text->height() / 2));
                    area->ensureVisible(at.x(), at.y(), 0, text->height() / 2 + 20);
                    break;
                }
            }
        }
        QScrollBar *bar = text->verticalScrollBar();
        if (scrolled) {
            if (bar->maximum() == 0)
                continue; // nothing to scroll: the rested row covers it
            // Lines part-way out of view at the top edge, where a ring on the text would lie.
            bar->setValue(bar->maximum() / 2 + 3);
        }
        // Focus from a click first: the input's underline changes with the focus, the ring does
        // not come. Then the same focus from Tab, which brings the ring alone.
        text->setFocus(Qt::MouseFocusReason);
        AppFixture::settle();
        const QImage clicked = app.window().grab().toImage();
        text->clearFocus();
        text->setFocus(Qt::TabFocusReason);
        AppFixture::settle();
        const QImage tabbed = app.window().grab().toImage();
        QCOMPARE(tabbed.size(), clicked.size());

        const QRect textRect = devicePixels(text->viewport(), text->viewport()->rect(), scale);
        const Difference ring = compare(clicked, tabbed, textRect);
        const QString name = text->objectName();
        QVERIFY2(!ring.bounds.isEmpty(), qPrintable(name + u": no ring shows"));
        if (!ring.inside.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("%1: %2 pixels of the ring over the text, the first "
                                            "at %3,%4 in the text at %5,%6 %7x%8")
                                 .arg(name)
                                 .arg(ring.inside.size())
                                 .arg(ring.inside.first().x())
                                 .arg(ring.inside.first().y())
                                 .arg(textRect.x())
                                 .arg(textRect.y())
                                 .arg(textRect.width())
                                 .arg(textRect.height())));
        }
        // Around it, on every side.
        QVERIFY2(ring.bounds.contains(textRect),
                 qPrintable(QStringLiteral("%1: the ring at %2,%3 %4x%5 does not enclose the text")
                                .arg(name)
                                .arg(ring.bounds.x())
                                .arg(ring.bounds.y())
                                .arg(ring.bounds.width())
                                .arg(ring.bounds.height()) +
                            QStringLiteral(" at %1,%2 %3x%4")
                                .arg(textRect.x())
                                .arg(textRect.y())
                                .arg(textRect.width())
                                .arg(textRect.height())));
        text->clearFocus();
        AppFixture::settle();
    }
}

void TestFocusRing::ring_standsOutFromWhatItCovers_data()
{
    QTest::addColumn<QString>("where");
    for (const char *page : {"home", "drawer", "state 1", "state 2", "step 1", "step 2", "step 3",
                             "step 4", "step 5", "step 6", "report", "dialog"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

// Every control that Tab reaches, on every page: the ring it shows changes enough pixels by at
// least 3:1 (WCAG's contrast of relative luminance) from what they showed without it to make a line
// one pixel wide all around it, so it stands out from what lies next to it and under it.
void TestFocusRing::ring_standsOutFromWhatItCovers()
{
    QFETCH(QString, where);
    AppFixture app({1280, 720});
    QVERIFY(openByName(app, where));
    AppFixture::settle();
    const qreal scale = app.window().devicePixelRatio();
    QWidget *layer = app.top();
    const QList<QWidget *> controls = ui::tabStops(layer);
    QVERIFY(!controls.isEmpty());
    QStringList faint;
    for (QWidget *control : controls) {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        AppFixture::settle();
        const QImage before = app.window().grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        AppFixture::settle();
        const QImage after = app.window().grab().toImage();
        QRect ring;
        qint64 standsOut = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                const QRgb a = before.pixel(x, y);
                const QRgb b = after.pixel(x, y);
                if (a == b)
                    continue;
                ring |= QRect(x, y, 1, 1);
                if (contrast(a, b) >= 3)
                    ++standsOut;
            }
        }
        const qint64 line = qRound64(2 * (ring.width() + ring.height()) * scale);
        if (ring.isEmpty() || standsOut < line) {
            faint << QStringLiteral("%1 (%2 of the %3 pixels a line around it needs)")
                         .arg(controlName(control))
                         .arg(standsOut)
                         .arg(line);
        }
    }
    QVERIFY2(faint.isEmpty(), qPrintable(u"faint rings: " + faint.join(QStringLiteral("; "))));
}

VOQ_TEST_MAIN(TestFocusRing)

#include "tst_focusring.moc"
