// Every page at 200% display scaling, with a larger default font and down to the smallest window,
// through the real window: nothing overlaps, nothing is cut off but what scrolls, no label runs
// out of its button, and the pictures are decoded for the screen's pixels, so they stay sharp.
#include "support/AppFixture.h"
#include "support/OpenByName.h"

#include "notes/DataManager.h"
#include "ui/IconButton.h"
#include "ui/ImageView.h"
#include "ui/LayeredBox.h"
#include "ui/RaisedButton.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

using notes::DataManager;

namespace {

constexpr qreal kScale = 2;

// What a user reads or acts on: buttons, texts, pictures; a picture with regions over it counts
// as one.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w) ||
           qobject_cast<const ui::ImageView *>(w) || qobject_cast<const ui::LayeredBox *>(w) ||
           (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

void collect(QWidget *w, QList<QWidget *> &out)
{
    for (QObject *child : w->children()) {
        auto *c = qobject_cast<QWidget *>(child);
        if (!c || !c->isVisible() || c->isWindow())
            continue;
        if (isControl(c))
            out.append(c);
        else
            collect(c, out);
    }
}

// The part of `w` in view, in `layer`'s coordinates, and whether anything but a scrolling area
// cuts it: an ancestor too small for it, or the window's edge.
QRect inView(QWidget *w, QWidget *layer, QString *cutBy)
{
    QRect rect = geometryIn(w, layer);
    for (QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
        const QRect bounds = geometryIn(up, layer);
        const bool scrolls = up->objectName() == u"qt_scrollarea_viewport";
        if (!scrolls && !bounds.contains(rect) && cutBy->isEmpty())
            *cutBy = up->objectName().isEmpty() ? QString::fromLatin1(up->metaObject()->className())
                                                : up->objectName();
        rect &= bounds;
        // Scrolled out of view: the scrolling area shows it when asked.
        if (rect.isEmpty() || up == layer)
            break;
    }
    return rect;
}

QString nameOf(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return QString::fromLatin1(w->metaObject()->className());
}

// Every overlap of two controls and every control cut off, on the layer on top.
QStringList faults(QWidget *layer)
{
    QList<QWidget *> controls;
    collect(layer, controls);
    QStringList found;
    QList<QRect> shown;
    for (QWidget *w : std::as_const(controls)) {
        QString cutBy;
        shown.append(inView(w, layer, &cutBy));
        if (!cutBy.isEmpty())
            found << nameOf(w) + u" cut off by " + cutBy;
    }
    for (QWidget *w : std::as_const(controls)) {
        // A label stays inside its button, clear of any control laid over the button.
        if (auto *button = qobject_cast<ui::RaisedButton *>(w)) {
            const QRect label = button->labelRect();
            if (!button->shapeRect().contains(label))
                found << nameOf(w) + u": label outside the button";
            for (auto *over : button->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // An icon button's room for its ring around the icon is clear at rest.
                const auto *icon = qobject_cast<ui::IconButton *>(over);
                const QRect drawn =
                    icon ? icon->iconRect().translated(icon->pos()) : over->geometry();
                if (over->isVisible() && drawn.intersects(label))
                    found << nameOf(w) + u": label under " + nameOf(over);
            }
        }
        // A one-line text is never cut mid-letter (an ellipsis may shorten it).
        if (auto *label = qobject_cast<QLabel *>(w);
            label && !label->wordWrap() && label->textFormat() == Qt::PlainText &&
            label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            found << nameOf(w) + u" cut off";
        // A text keeps room for a line at least.
        if (auto *text = qobject_cast<QAbstractScrollArea *>(w);
            text && !qobject_cast<QScrollArea *>(w) &&
            text->viewport()->height() < text->fontMetrics().height())
            found << nameOf(w) + u" shorter than a line";
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (shown.at(i).intersects(shown.at(j)))
                found << nameOf(controls.at(i)) + u" over " + nameOf(controls.at(j));
        }
    }
    return found;
}

} // namespace

class TestLargerText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_run = std::make_unique<FreshRun>();
        QVERIFY(m_run->isValid());
    }
    void cleanup()
    {
        QApplication::setFont(m_font);
        m_run.reset();
    }
    void initTestCase() { m_font = QApplication::font(); }

    void pages_stayUsable_data();
    void pages_stayUsable();
    void pictures_areDecodedForTheScreensPixels_data();
    void pictures_areDecodedForTheScreensPixels();

private:
    std::unique_ptr<FreshRun> m_run;
    QFont m_font;
};

void TestLargerText::pages_stayUsable_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("fontScale");
    const QStringList pages{
        QStringLiteral("home"),    QStringLiteral("drawer"), QStringLiteral("state 1"),
        QStringLiteral("state 2"), QStringLiteral("step 1"), QStringLiteral("step 3"),
        QStringLiteral("step 6"),  QStringLiteral("report"), QStringLiteral("dialog")};
    // A 1920×1080 screen at 200%, a 1280×800 one, one turned upright; then the desktop's text
    // half as large again at 100%'s window size.
    const struct {
        const char *name;
        QSize size;
        qreal fontScale;
    } shapes[] = {{"960x540", {960, 540}, 1},
                  {"640x400", {640, 400}, 1},
                  {"540x960", {540, 960}, 1},
                  {"larger font", {1280, 720}, 1.5},
                  // The smallest window, and a narrow one standing up.
                  {"smallest", MyApp::kMinimumSize, 1},
                  {"narrow", {MyApp::kMinimumSize.width(), 600}, 1},
                  {"narrow, larger font", {MyApp::kMinimumSize.width(), 600}, 1.5}};
    for (const auto &shape : shapes) {
        for (const QString &page : pages) {
            QTest::addRow("%s, %s", qPrintable(page), shape.name)
                << page << shape.size << shape.fontScale;
        }
    }
}

void TestLargerText::pages_stayUsable()
{
    QFETCH(QString, where);
    QFETCH(QSize, size);
    QFETCH(qreal, fontScale);
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * fontScale);
    QApplication::setFont(font);
    DataManager::saveNotes(2, QStringLiteral("A first line\nand a second line of notes that is "
                                             "long enough to wrap in a narrow window"));
    AppFixture app(size);
    QCOMPARE(app.window().devicePixelRatio(), kScale);
    QVERIFY(openByName(app, where));
    AppFixture::settle();
    const QStringList found = faults(app.top());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; ")));
}

void TestLargerText::pictures_areDecodedForTheScreensPixels_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("picture");
    QTest::newRow("diagram") << QStringLiteral("home") << QStringLiteral("icon_diagram");
    QTest::newRow("step picture") << QStringLiteral("step 4") << QStringLiteral("stepImage");
    QTest::newRow("arrow") << QStringLiteral("state 1") << QStringLiteral("startArrow");
}

void TestLargerText::pictures_areDecodedForTheScreensPixels()
{
    QFETCH(QString, where);
    QFETCH(QString, picture);
    AppFixture app({1280, 720});
    QVERIFY(openByName(app, where));
    auto *view = part<ui::ImageView>(app.top(), picture);
    QVERIFY(view);
    const QRect shown = view->pictureRect().translated(geometryIn(view, &app.window()).topLeft());
    // The left half: a state page's card lies over the inner edge of its arrows.
    const QRect drawn(shown.topLeft() * kScale, shown.size() * kScale);
    const QRect compared(0, 0, drawn.width() / 2, drawn.height());
    QVERIFY(!drawn.isEmpty());
    const QImage screen = app.window().grab().toImage().copy(drawn).copy(compared);

    // The screen shows the picture as decoded for its own pixels, not the logical size blown up.
    // Both are laid on the white page, which shows through where the picture is transparent.
    auto onPage = [&](QSize decoded) {
        QImageReader reader(view->path());
        reader.setScaledSize(decoded);
        QImage page(drawn.size(), QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), drawn.size()), reader.read());
        return page.copy(compared);
    };
    const QImage sharp = onPage(drawn.size());
    const QImage blurred = onPage(drawn.size() / kScale);
    auto distance = [&](const QImage &other) {
        qint64 sum = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                const QColor a = screen.pixelColor(x, y);
                const QColor b = other.pixelColor(x, y);
                sum += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) +
                       qAbs(a.blue() - b.blue());
            }
        }
        return double(sum) / (screen.width() * screen.height());
    };
    const double toSharp = distance(sharp);
    const double toBlurred = distance(blurred);
    QVERIFY2(toSharp < toBlurred / 2,
             qPrintable(QStringLiteral("%1 from the sharp picture, %2 from the blurred one")
                            .arg(toSharp)
                            .arg(toBlurred)));
}

int main(int argc, char *argv[])
{
    // Before the application exists: the scale of a screen at 200%.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    ui::AnimationStyle::ofApplication()->setDuration(0);
    TestLargerText tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_largertext.moc"
