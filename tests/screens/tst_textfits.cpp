// Every text of every page whole, from the smallest window up: each label, button label and text
// view holds its text wrapped at its own width without breaking a word, what does not fit scrolls
// within its area, and every text lies where the window or a scrolling area can show it. CTest runs
// it offscreen and once more in a real window under xvfb-run.
#include "support/AppFixture.h"
#include "support/FreshRunTest.h"

#include "notes/DataManager.h"
#include "ui/RaisedButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using notes::DataManager;

namespace {

QString nameOf(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return u'"' + label->text().left(30) + u'"';
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return u'"' + button->text().left(30) + u'"';
    return QString::fromLatin1(w->metaObject()->className());
}

// The widest word of `text` in `metrics`: what no wrapping can make narrower.
int widestWord(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// Whether `area` can scroll `extent` pixels of content into a view `shown` long.
bool scrollsTo(const QScrollBar *bar, Qt::ScrollBarPolicy policy, int extent, int shown)
{
    return extent <= shown ||
           (policy != Qt::ScrollBarAlwaysOff && bar->maximum() >= extent - shown);
}

// Where `text`'s own text runs past its box, or "" when it fits.
QString overflowOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const QRect box = label->contentsRect();
        if (label->wordWrap()) {
            if (widestWord(label->fontMetrics(), label->text()) > box.width())
                return QStringLiteral("a word wider than the label");
            if (label->heightForWidth(label->width()) > label->height())
                return QStringLiteral("wrapped taller than the label");
        } else {
            for (const QString &line : label->text().split(u'\n')) {
                if (label->fontMetrics().horizontalAdvance(line) > box.width())
                    return QStringLiteral("a line wider than the label");
            }
        }
        return {};
    }
    if (auto *button = qobject_cast<ui::RaisedButton *>(w)) {
        const QRect label = button->labelRect();
        if (widestWord(button->fontMetrics(), button->text()) > label.width())
            return QStringLiteral("a word wider than the button's label");
        const QRect needed = button->fontMetrics().boundingRect(
            label, Qt::AlignCenter | Qt::TextWordWrap, button->text());
        if (needed.height() > label.height() || !button->shapeRect().contains(label))
            return QStringLiteral("the label runs out of the button");
        return {};
    }
    if (auto *view = qobject_cast<QTextBrowser *>(w)) {
        // Laid out again at the same width, wrapping only between words: a word the view had to
        // break makes that copy wider.
        const std::unique_ptr<QTextDocument> copy(view->document()->clone());
        QTextOption option = copy->defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        copy->setDefaultTextOption(option);
        copy->setTextWidth(view->document()->textWidth());
        if (copy->idealWidth() > view->document()->textWidth() + 0.5)
            return QStringLiteral("a word wider than the view");
        if (!scrollsTo(view->verticalScrollBar(), view->verticalScrollBarPolicy(),
                       qCeil(view->document()->size().height()), view->viewport()->height()))
            return QStringLiteral("taller than the view, which cannot scroll to its end");
        return {};
    }
    if (auto *input = qobject_cast<QPlainTextEdit *>(w)) {
        // Whole, or scrolled within the input (its range counts lines).
        QTextCursor end(input->document());
        end.movePosition(QTextCursor::End);
        const int bottom = input->cursorRect(end).bottom();
        if (bottom > input->viewport()->height() + 1 && input->verticalScrollBar()->maximum() == 0)
            return QStringLiteral("the text runs below the input, which cannot scroll");
        return {};
    }
    return {};
}

// Where `w` cannot be brought into view in `layer`: cut by an ancestor that does not scroll, or out
// of a scrolling area's reach; "" when it can.
QString unreachable(QWidget *w, QWidget *layer)
{
    QRect rect = w->rect();
    const QWidget *at = w;
    for (QWidget *up = w->parentWidget(); up; at = up, up = up->parentWidget()) {
        rect.translate(at->pos());
        auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up) {
            // Anything within the scrolled content can be scrolled to; what shows is the view.
            auto *scroll = qobject_cast<QScrollArea *>(area);
            const QWidget *content = scroll ? scroll->widget() : nullptr;
            if (content) {
                const QRect within = rect.translated(-content->pos());
                if (!content->rect().contains(within))
                    return nameOf(content) + u" does not hold it";
                if (!scrollsTo(area->horizontalScrollBar(), area->horizontalScrollBarPolicy(),
                               content->width(), up->width()))
                    return nameOf(area) + u" cannot scroll across to it";
                if (!scrollsTo(area->verticalScrollBar(), area->verticalScrollBarPolicy(),
                               content->height(), up->height()))
                    return nameOf(area) + u" cannot scroll down to it";
            }
            rect = QRect(QPoint(0, 0), rect.size().boundedTo(up->size()));
        } else if (!up->rect().contains(rect)) {
            return nameOf(up) + u" cuts it";
        }
        if (up == layer)
            break;
    }
    if (!layer->window()->rect().contains(
            QRect(layer->mapTo(layer->window(), rect.topLeft()), rect.size())))
        return QStringLiteral("the window cuts it");
    return {};
}

bool isText(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const ui::RaisedButton *>(w) ||
           qobject_cast<const QTextBrowser *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

QStringList faults(QWidget *layer)
{
    QStringList found;
    for (QWidget *w : layer->findChildren<QWidget *>()) {
        if (!isText(w) || !w->isVisibleTo(layer) || w->isWindow())
            continue;
        if (const QString o = overflowOf(w); !o.isEmpty())
            found << nameOf(w) + u": " + o;
        if (const QString u = unreachable(w, layer); !u.isEmpty())
            found << nameOf(w) + u": " + u;
    }
    return found;
}

} // namespace

class TestTextFits : public FreshRunTest {
    Q_OBJECT
private Q_SLOTS:
    void everyText_isWholeOrScrolls_data();
    void everyText_isWholeOrScrolls();
};

void TestTextFits::everyText_isWholeOrScrolls_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QSize>("size");
    const QStringList pages{
        QStringLiteral("home"),    QStringLiteral("drawer"), QStringLiteral("state 1"),
        QStringLiteral("state 2"), QStringLiteral("step 1"), QStringLiteral("step 2"),
        QStringLiteral("step 6"),  QStringLiteral("report"), QStringLiteral("dialog")};
    const QList<QSize> sizes{MyApp::kMinimumSize, {400, 360}, {700, 1200}, {1280, 720}};
    for (const QSize size : sizes) {
        for (const QString &page : pages) {
            QTest::addRow("%s, %dx%d", qPrintable(page), size.width(), size.height())
                << page << size;
        }
    }
}

void TestTextFits::everyText_isWholeOrScrolls()
{
    QFETCH(QString, where);
    QFETCH(QSize, size);
    // Notes of a few lines and one long one, so the report's boxes and the dialog wrap.
    const QString notes = QStringLiteral("Interviews with twelve fellows\nProtected research "
                                         "time is what they lack most, more than money or "
                                         "mentors\nThird line");
    for (int step = 1; step <= 6; ++step)
        QVERIFY(finishes(DataManager::saveNotes(step, notes)));
    AppFixture app(size);
    QVERIFY(openByName(app, where));
    AppFixture::settle();
    QCOMPARE(app.window().size(), size);
    const QStringList found = faults(app.top());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

// The platform is whatever CTest chose: offscreen, or xcb in a real window under xvfb-run.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    ui::AnimationStyle::ofApplication()->setDuration(0);
    TestTextFits tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_textfits.moc"
