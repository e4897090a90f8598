// The widget kit on its own: the page stack, overlays, button looks, the growing text input,
// pictures and cards.
#include "support/KitTest.h"

#include "ui/BorderBox.h"
#include "ui/Card.h"
#include "ui/GrowingTextEdit.h"
#include "ui/HtmlView.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/ImageView.h"
#include "ui/InteractionLook.h"
#include "ui/LayeredBox.h"
#include "ui/Navigator.h"
#include "ui/OverlayLayer.h"
#include "ui/PageFrame.h"
#include "ui/PopupMenu.h"
#include "ui/Shadow.h"
#include "ui/SharedPaletteStyle.h"
#include "ui/TextRow.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCommonStyle>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtEndian>

#include <cmath>

Q_DECLARE_METATYPE(ui::Interaction)

namespace {

QString writePicture(const QTemporaryDir &dir, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QString path = dir.filePath(QStringLiteral("p.png"));
    image.save(path);
    return path;
}

// A white surface with `card` on it, as one picture.
QImage onWhite(QWidget *surface)
{
    QPalette pal = surface->palette();
    pal.setColor(QPalette::Window, Qt::white);
    surface->setPalette(pal);
    surface->setAutoFillBackground(true);
    return surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A card as one antialiased outline draws it: background, then the border along the inside.
QImage outlinedCard(QSize surface, QRect card, qreal radius, QColor background, QColor border,
                    int width)
{
    QImage image(surface, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(card.topLeft());
    const QRectF all(0, 0, card.width(), card.height());
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(all, radius, radius);
    if (width > 0) {
        const qreal half = width / 2.0;
        p.setPen(QPen(border, width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(all.adjusted(half, half, -half, -half), radius - half, radius - half);
    }
    return image;
}

// A picture with clear, half-clear and solid pixels.
QString writeTranslucentPicture(const QTemporaryDir &dir, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(200, 40 + x % 100, 90, (x + 3 * y) % 256));
    }
    QString path = dir.filePath(QStringLiteral("translucent.png"));
    image.save(path);
    return path;
}

// A kept picture's file with its last `pixelBytes` (the pixels, after the header) made blue: a
// view that shows blue read the file rather than the picture.
QByteArray withBluePixels(QByteArray kept, qint64 pixelBytes)
{
    for (qint64 i = kept.size() - pixelBytes; i < kept.size(); i += 4)
        qToUnaligned(qToLittleEndian(quint32(0xff0000ff)), kept.data() + i);
    return kept;
}

// The cache of decoded pictures in a folder of the test's own for as long as it lives; what a
// view still has to write there is written before it goes. Windows has no such variable: there
// the test's own cache folder is emptied around it.
class ScratchPictureCache {
public:
    ScratchPictureCache()
        : m_saved(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", m_dir.path().toLocal8Bit());
        m_pictures.setPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                           u"/pictures");
        QPixmapCache::clear();
        m_pictures.removeRecursively();
    }
    ~ScratchPictureCache()
    {
        (void)support::runUntilIdle();
        // Pixels mapped from a file hold it open, and Windows deletes no file held open.
        QPixmapCache::clear();
        m_pictures.removeRecursively();
        qputenv("XDG_CACHE_HOME", m_saved);
    }
    Q_DISABLE_COPY_MOVE(ScratchPictureCache)

    // Where the pictures are kept.
    const QDir &pictures() const { return m_pictures; }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
    QDir m_pictures;
};

const QColor kScrim(0, 0, 0, 100);
const QRect kSurface(100, 80, 200, 120);

// The least overlay: a surface of a fixed place with two buttons on it.
class Overlay : public ui::OverlayLayer {
public:
    explicit Overlay(bool focusKeptInside = false)
        : OverlayLayer(kScrim)
    {
        auto *surface = new QWidget(this);
        surface->setGeometry(kSurface);
        setSurface(surface);
        setFocusKeptInside(focusKeptInside);
        for (int i = 0; i < 2; ++i) {
            auto *button = new QPushButton(QStringLiteral("b%1").arg(i), surface);
            button->setObjectName(QStringLiteral("inside%1").arg(i));
            button->setGeometry(10 + 60 * i, 10, 50, 30);
        }
    }
};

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
        kittest::click(page->leadingButton());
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

    void pageFrame_trailingActionsAnswerTheirKeysOnlyOnTop()
    {
        ui::Navigator nav(new ui::PageFrame);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto *page = new ui::PageFrame;
        page->setTitle(QStringLiteral("Title"));
        page->setLeading(ui::PageFrame::Leading::Close);
        ui::IconButton *first =
            page->addTrailingAction(ui::Icons::copy(Qt::white), QStringLiteral("First"),
                                    QKeySequence(Qt::CTRL | Qt::Key_K));
        ui::IconButton *second =
            page->addTrailingAction(ui::Icons::print(Qt::white), QStringLiteral("Second"));
        nav.push(page);
        kittest::settle();

        QCOMPARE(page->trailingActions(), (QList<ui::IconButton *>{first, second}));
        QCOMPARE(first->toolTip(), QStringLiteral("First"));
        QCOMPARE(second->accessibleName(), QStringLiteral("Second"));
        // After the title, in the order added, the last as far from the trailing edge as the
        // close control from the leading one.
        QWidget *bar = page->titleBar();
        const QRect a = kittest::geometryIn(first, bar);
        const QRect b = kittest::geometryIn(second, bar);
        QVERIFY(a.left() > kittest::geometryIn(page->titleLabel(), bar).left());
        QVERIFY(b.left() >= a.right());
        QCOMPARE(bar->width() - QRectF(b).center().x(),
                 QRectF(kittest::geometryIn(page->leadingButton(), bar)).center().x());

        QSignalSpy clicked(first, &QAbstractButton::clicked);
        QTest::keySequence(&nav, QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(clicked.count(), 1);
        // Under an overlay the page is still in sight, but its keys wait.
        nav.push(new QWidget, ui::Navigator::LayerKind::Overlay);
        QTest::keySequence(&nav, QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(clicked.count(), 1);
        nav.pop();
        kittest::settle();
        QTest::keySequence(&nav, QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(clicked.count(), 2);
    }

    void navigator_resizesEveryLayer()
    {
        ui::Navigator nav(new QWidget);
        nav.resize(300, 200);
        nav.show();
        auto *page = new QWidget;
        nav.push(page);
        nav.resize(500, 700);
        kittest::settle();
        QCOMPARE(page->size(), QSize(500, 700));
        QCOMPARE(nav.home()->size(), QSize(500, 700));
    }

    void overlayLayer_popsOnAPressOutsideItsSurface_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("pops");
        QTest::newRow("on the surface") << kSurface.center() << false;
        QTest::newRow("on a button of the surface") << kSurface.topLeft() + QPoint(20, 20) << false;
        QTest::newRow("surface's top left pixel") << kSurface.topLeft() << false;
        QTest::newRow("surface's bottom right pixel") << kSurface.bottomRight() << false;
        QTest::newRow("just right of the surface") << kSurface.topRight() + QPoint(1, 0) << true;
        QTest::newRow("just below the surface") << kSurface.bottomLeft() + QPoint(0, 1) << true;
        QTest::newRow("near the window's corner") << QPoint(1, 1) << true;
    }
    void overlayLayer_popsOnAPressOutsideItsSurface()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, pops);
        auto *home = new QWidget;
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto *overlay = new Overlay;
        nav.push(overlay, ui::Navigator::LayerKind::Overlay);
        QCOMPARE(overlay->geometry(), nav.rect());
        QCOMPARE(overlay->surfaceRect(), kSurface);
        QCOMPARE(overlay->scrimColor(), kScrim);
        QWidget *target = nav.childAt(at) ? nav.childAt(at) : &nav;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&nav, at));
        QCOMPARE(nav.top(), pops ? home : static_cast<QWidget *>(overlay));
    }

    void overlayLayer_keepsTheKeyboardInsideWhenAsked_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept inside") << true;
        QTest::newRow("free") << false;
    }
    void overlayLayer_keepsTheKeyboardInsideWhenAsked()
    {
        QFETCH(bool, kept);
        auto *home = new QWidget;
        auto *below = new QPushButton(QStringLiteral("below"), home);
        below->setObjectName(QStringLiteral("below"));
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        auto *overlay = new Overlay(kept);
        nav.push(overlay, ui::Navigator::LayerKind::Overlay);
        auto *first = overlay->findChild<QPushButton *>(QStringLiteral("inside0"));
        first->setFocus(Qt::TabFocusReason);
        QStringList reached;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        if (kept)
            QCOMPARE(reached, (QStringList{QStringLiteral("inside1"), QStringLiteral("inside0"),
                                           QStringLiteral("inside1"), QStringLiteral("inside0")}));
        else
            QVERIFY(reached.contains(QStringLiteral("below")));
    }

    void interactionLook_mapsEachStateToItsOverlay_data()
    {
        QTest::addColumn<ui::Interaction>("state");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("rest") << ui::Interaction::Rest << 0.0;
        QTest::newRow("hover") << ui::Interaction::Hover << 0.1;
        QTest::newRow("focus") << ui::Interaction::Focus << 0.2;
        QTest::newRow("pressed") << ui::Interaction::Pressed << 0.3;
    }
    void interactionLook_mapsEachStateToItsOverlay()
    {
        QFETCH(ui::Interaction, state);
        QFETCH(qreal, opacity);
        const ui::InteractionLook look{
            .highlight = Qt::red, .hover = 0.1, .focus = 0.2, .pressed = 0.3};
        QCOMPARE(look.opacity(state), opacity);
        const QColor overlay = look.overlay(state);
        QCOMPARE(overlay.alpha(), qRound(opacity * 255));
        if (opacity > 0)
            QCOMPARE(overlay.rgb(), QColor(Qt::red).rgb());
    }

    void interactionLook_stateOfAButton_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("hovered");
        // The reasons the focus came for, in turn; none: the button never had it.
        QTest::addColumn<QList<Qt::FocusReason>>("focus");
        QTest::addColumn<ui::Interaction>("state");
        QTest::addColumn<ui::Interaction>("pointer");
        // The last input before the focus moves: a key, or else a click beside the buttons.
        QTest::addColumn<bool>("afterKey");
        using R = QList<Qt::FocusReason>;
        using I = ui::Interaction;
        QTest::newRow("rest") << false << false << R{} << I::Rest << I::Rest << false;
        QTest::newRow("hover") << false << true << R{} << I::Hover << I::Hover << false;
        QTest::newRow("pressed") << true << false << R{} << I::Pressed << I::Pressed << false;
        QTest::newRow("tab") << false << false << R{Qt::TabFocusReason} << I::Focus << I::Rest
                             << false;
        QTest::newRow("backtab") << false << false << R{Qt::BacktabFocusReason} << I::Focus
                                 << I::Rest << false;
        QTest::newRow("shortcut") << false << false << R{Qt::ShortcutFocusReason} << I::Focus
                                  << I::Rest << false;
        QTest::newRow("click") << false << false << R{Qt::MouseFocusReason} << I::Rest << I::Rest
                               << false;
        QTest::newRow("given by the stack")
            << false << false << R{Qt::OtherFocusReason} << I::Rest << I::Rest << false;
        // The stack hands the focus on after a key: the user is at the keyboard and sees where.
        QTest::newRow("given by the stack after a key")
            << false << false << R{Qt::OtherFocusReason} << I::Focus << I::Rest << true;
        QTest::newRow("window activated first")
            << false << false << R{Qt::ActiveWindowFocusReason} << I::Rest << I::Rest << false;
        QTest::newRow("tab, then the window again")
            << false << false << R{Qt::TabFocusReason, Qt::ActiveWindowFocusReason} << I::Focus
            << I::Rest << false;
        QTest::newRow("tab, then a click")
            << false << false << R{Qt::TabFocusReason, Qt::MouseFocusReason} << I::Rest << I::Rest
            << false;
        QTest::newRow("focus over hover")
            << false << true << R{Qt::TabFocusReason} << I::Focus << I::Hover << false;
        QTest::newRow("press over all")
            << true << true << R{Qt::TabFocusReason} << I::Pressed << I::Pressed << false;
    }
    void interactionLook_stateOfAButton()
    {
        QFETCH(bool, pressed);
        QFETCH(bool, hovered);
        QFETCH(QList<Qt::FocusReason>, focus);
        QFETCH(ui::Interaction, state);
        QFETCH(ui::Interaction, pointer);
        QFETCH(bool, afterKey);
        QWidget window;
        auto *other = new QPushButton(&window);
        auto *row = new ui::TextRow(QStringLiteral("row"), 40, &window);
        row->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (afterKey)
            QTest::keyClick(&window, Qt::Key_Shift);
        else
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 150));
        for (Qt::FocusReason reason : focus) {
            other->setFocus(Qt::OtherFocusReason);
            row->setFocus(reason);
            QVERIFY(row->hasFocus());
        }
        row->setDown(pressed);
        // What the application sets as the pointer comes and goes.
        row->setAttribute(Qt::WA_UnderMouse, hovered);
        QCOMPARE(ui::interactionOf(row), state);
        QCOMPARE(ui::pointerInteractionOf(row), pointer);
        QVERIFY(row->testAttribute(Qt::WA_Hover)); // repaints as the pointer comes and goes
    }

    void layeredBox_lowerSizesUpperCovers()
    {
        QTemporaryDir dir;
        auto *lower =
            new ui::ImageView(writePicture(dir, {400, 100}), ui::ImageView::Mode::Natural);
        auto *upper = new QWidget;
        auto *column = new QVBoxLayout(upper);
        // The upper layer asks for far more than the lower one; the box does not listen.
        auto *tall = new QWidget;
        tall->setMinimumSize(600, 500);
        column->addWidget(tall);
        QWidget parent;
        auto *parentColumn = new QVBoxLayout(&parent);
        parentColumn->setContentsMargins(0, 0, 0, 0);
        auto *box = new ui::LayeredBox(lower, upper);
        parentColumn->addWidget(box);
        parentColumn->addStretch(1);
        parent.resize(200, 400);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(box->sizeHint(), QSize(400, 100));
        QCOMPARE(box->heightForWidth(200), 50);
        QCOMPARE(box->size(), QSize(200, 50));
        QCOMPARE(lower->geometry(), box->rect());
        QCOMPARE(upper->geometry(), box->rect());
        QVERIFY(lower->isVisible());
        QCOMPARE(box->childAt(box->rect().center()), tall); // the upper layer is on top
    }

    void borderBox_isABorderOnly()
    {
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, Qt::white);
        parent.setPalette(pal);
        parent.resize(200, 200);
        auto *box = new ui::BorderBox(Qt::blue, 3, 10, &parent);
        box->setContent(new QWidget, 10);
        box->setGeometry(20, 20, 160, 120);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(box->elevation(), 0.0);
        QCOMPARE(box->borderColor(), QColor(Qt::blue));
        QCOMPARE(box->layout()->contentsMargins(), QMargins(13, 13, 13, 13));
        // No shadow beside it, and what lies below shows through it but for the line.
        QCOMPARE(parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
        const QImage shot = parent.grab().toImage();
        QCOMPARE(shot.pixel(box->geometry().center()), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(box->geometry().center().x(), box->y() + 1), QColor(Qt::blue).rgb());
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
        QTRY_COMPARE_WITH_TIMEOUT(edit.heightForWidth(400), qCeil(exact), 30000);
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

    // However a card is painted, its pixels are those of one antialiased outline: solid parts
    // as rectangles, the middle left to a widget of its own, corners as the outline.
    void card_paintsAsOneOutline_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("border");
        const QColor blue(0xFF0D47A1);
        QTest::newRow("opaque") << QSize(300, 200) << qreal(10) << blue << 0;
        QTest::newRow("opaque, bordered") << QSize(300, 200) << qreal(10) << QColor(Qt::white) << 3;
        QTest::newRow("translucent, bordered")
            << QSize(300, 200) << qreal(10) << QColor(0, 128, 0, 90) << 3;
        QTest::newRow("fractional radius") << QSize(120, 90) << qreal(6.5) << blue << 2;
        QTest::newRow("square corners") << QSize(120, 90) << qreal(0) << blue << 1;
        QTest::newRow("border wider than the corners") << QSize(120, 90) << qreal(2) << blue << 5;
        QTest::newRow("narrower than two corners") << QSize(18, 90) << qreal(10) << blue << 3;
        QTest::newRow("lower than two corners") << QSize(90, 15) << qreal(10) << blue << 0;
    }

    void card_paintsAsOneOutline()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, radius);
        QFETCH(QColor, background);
        QFETCH(int, border);
        const QColor line(0xFFD81B60);
        QWidget surface;
        surface.resize(size + QSize(40, 40));
        auto *card = new ui::Card(&surface);
        card->setElevation(0); // no shadow: the outline alone is compared
        card->setRadius(radius);
        card->setBackground(background);
        card->setBorder(line, border);
        const QRect at(QPoint(20, 20), size);
        card->setGeometry(at);
        const QImage expected = outlinedCard(surface.size(), at, radius, background, line, border);
        QCOMPARE(onWhite(&surface), expected);
        // On the screen too, where the toolkit leaves out what the card's opaque middle covers.
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        kittest::settle();
        const QImage shown = surface.screen()
                                 ->grabWindow(surface.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, expected);
    }

    // Under an opaque shape the shadow leaves out what the shape hides, and nothing shows.
    void shadow_underAnOpaqueShape_looksTheSame()
    {
        const QRectF shape(40, 30, 400, 250);
        const auto painted = [&shape](ui::Shadow::Shape kind) {
            QImage image(480, 340, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            ui::Shadow::paint(p, shape, 10, 5, QColor(0xFF43A047), kind);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(shape, 10, 10);
            return image;
        };
        QCOMPARE(painted(ui::Shadow::Shape::Opaque), painted(ui::Shadow::Shape::Translucent));
    }

    // A long shadow is a short one with its straight middle drawn out: the part before the
    // middle, the middle's one line repeated, and the part after it, each the same pixels as in
    // the short shadow. Long enough edges are laid in strips; short ones are stretched.
    void shadow_longerShape_drawsOutItsStraightMiddle_data()
    {
        QTest::addColumn<Qt::Orientation>("axis");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("elevation");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("kind");
        const int opaque = int(ui::Shadow::Shape::Opaque);
        const int translucent = int(ui::Shadow::Shape::Translucent);
        QTest::newRow("card, wide") << Qt::Horizontal << 10.0 << 5.0 << QColor(Qt::black) << opaque;
        QTest::newRow("card, tall") << Qt::Vertical << 10.0 << 5.0 << QColor(Qt::black) << opaque;
        QTest::newRow("drawer, tall") << Qt::Vertical << 0.0 << 16.0 << QColor(Qt::black) << opaque;
        QTest::newRow("tinted, translucent, wide")
            << Qt::Horizontal << 12.5 << 8.0 << QColor(0xFF43A047) << translucent;
        QTest::newRow("faint, translucent, tall")
            << Qt::Vertical << 4.0 << 2.0 << QColor(0, 0, 0, 100) << translucent;
    }

    void shadow_longerShape_drawsOutItsStraightMiddle()
    {
        QFETCH(Qt::Orientation, axis);
        QFETCH(qreal, radius);
        QFETCH(qreal, elevation);
        QFETCH(QColor, color);
        QFETCH(int, kind);
        const bool wide = axis == Qt::Horizontal;
        // Across the axis the shape is the same; along it, short enough to be stretched, and
        // long enough for strips with a part strip left at the end.
        const int across = 180;
        const int shortLength = 150;
        const int longLength = 1000 + 37;
        const QPointF at(30.25, 20);
        const auto painted = [&](int length) {
            const QSizeF size = wide ? QSizeF(length, across) : QSizeF(across, length);
            QImage image((size + QSizeF(60, 60)).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            ui::Shadow::paint(p, QRectF(at, size), radius, elevation, color,
                              ui::Shadow::Shape(kind));
            p.end();
            // Columns become rows, so that lines along the axis are compared as rows.
            return wide ? image.transformed(QTransform(0, 1, 1, 0, 0, 0)) : image;
        };
        const QImage shorter = painted(shortLength);
        const QImage longer = painted(longLength);
        const int middle = int(wide ? at.x() : at.y()) + shortLength / 2;
        const int added = longLength - shortLength;
        const auto line = [](const QImage &image, int y) {
            return QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)),
                              image.bytesPerLine());
        };
        for (int y = 0; y < longer.height(); ++y) {
            const int from = y < middle ? y : y < middle + added ? middle : y - added;
            if (line(longer, y) != line(shorter, from))
                QFAIL(qPrintable(QStringLiteral("line %1 is not line %2 of the shorter shadow")
                                     .arg(y)
                                     .arg(from)));
        }
    }

    // On its backdrop a picture looks as it does on a surface of that colour, and the view
    // paints its whole box, so the toolkit paints nothing beneath it.
    void imageView_onItsBackdrop_looksAsOnTheSurface_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("box");
        QTest::newRow("fill") << int(ui::ImageView::Mode::Fill) << QSize(150, 60);
        QTest::newRow("natural, centred in a wider box")
            << int(ui::ImageView::Mode::Natural) << QSize(320, 100);
        QTest::newRow("natural, shrunk") << int(ui::ImageView::Mode::Natural) << QSize(100, 50);
    }

    void imageView_onItsBackdrop_looksAsOnTheSurface()
    {
        QFETCH(int, mode);
        QFETCH(QSize, box);
        const ScratchPictureCache cache;
        QTemporaryDir dir;
        const QString path = writeTranslucentPicture(dir, {200, 80});
        bool opaque = false;
        const auto shown = [&](bool backdrop) {
            QPixmapCache::clear();
            QWidget surface;
            surface.resize(box + QSize(20, 20));
            auto *view = new ui::ImageView(path, ui::ImageView::Mode(mode), &surface);
            if (backdrop)
                view->setBackdrop(Qt::white);
            view->setGeometry(QRect(QPoint(10, 10), box));
            opaque = view->testAttribute(Qt::WA_OpaquePaintEvent);
            return onWhite(&surface);
        };
        const QImage plain = shown(false);
        QVERIFY(!opaque);
        QCOMPARE(shown(true), plain);
        QVERIFY(opaque);
        // Not all white: the picture itself is there.
        QVERIFY(plain.pixel(10 + box.width() / 2, 10 + box.height() / 4) != qRgb(255, 255, 255));
    }

    // A picture larger than the toolkit's whole default cache (a page's picture on a 4K screen)
    // is still decoded once for every view that shows it at that size.
    void imageView_largePicture_isDecodedOnce()
    {
        const ScratchPictureCache cache;
        QPixmapCache::clear();
        QTemporaryDir dir;
        const QSize size(2100, 2100); // 17 MB of pixels; Qt keeps at most 10 MB by default
        const QString path = dir.filePath(QStringLiteral("large.png"));
        const auto write = [&](QColor color, int marks) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(color);
            for (int i = 0; i < marks; ++i) // another file size, so that nothing on disk fits
                image.setPixel(i % size.width(), i / size.width(), qRgb(i % 256, 7, 9));
            QVERIFY(image.save(path));
        };
        const auto shown = [&] {
            ui::ImageView view(path, ui::ImageView::Mode::Fill);
            view.resize(size);
            return view.grab().toImage().pixelColor(size.width() / 2, size.height() / 2);
        };
        write(Qt::red, 0);
        QCOMPARE(shown(), QColor(Qt::red));
        write(Qt::blue, 5000);
        QCOMPARE(shown(), QColor(Qt::red)); // the pixels decoded before, not the file
    }

    void imageView_withoutItsPicture_paintsTheBackdrop()
    {
        QTemporaryDir dir;
        ui::ImageView missing(dir.filePath(QStringLiteral("none.png")), ui::ImageView::Mode::Fill);
        missing.setBackdrop(Qt::green);
        missing.resize(40, 30);
        const QImage shot = missing.grab().toImage();
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(shot.pixelColor(39, 29), QColor(Qt::green));
        missing.setBackdrop(QColor(0, 255, 0, 100)); // a translucent one cannot be stood on
        QVERIFY(!missing.backdrop().isValid());
        QVERIFY(!missing.testAttribute(Qt::WA_OpaquePaintEvent));
    }

    // A picture decoded once is read back from the disk by a later run (here: a view after the
    // in-memory cache is emptied); any file that does not fit is decoded afresh, never shown.
    void imageView_decodedPixelsKeptOnDisk_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("fromDisk");
        QTest::newRow("intact") << QString() << true;
        QTest::newRow("truncated") << QStringLiteral("truncate") << false;
        QTest::newRow("another program's file") << QStringLiteral("magic") << false;
        QTest::newRow("picture changed since") << QStringLiteral("picture") << false;
        QTest::newRow("shown at another size") << QStringLiteral("size") << false;
    }

    void imageView_decodedPixelsKeptOnDisk()
    {
        QFETCH(QString, damage);
        QFETCH(bool, fromDisk);
        const ScratchPictureCache cache;
        QTemporaryDir dir;
        const QString path = writePicture(dir, {400, 100});
        const auto shown = [&path](QSize size) {
            QPixmapCache::clear();
            ui::ImageView view(path, ui::ImageView::Mode::Fill);
            view.resize(size);
            QImage shot = view.grab().toImage();
            kittest::settle(); // the decoded pixels reach the disk after the paint
            return shot;
        };
        QCOMPARE(shown({200, 50}).pixelColor(100, 25), QColor(Qt::red));
        const QFileInfoList files = cache.pictures().entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(files.first().filePath());
        const qint64 pixelBytes = qint64(200) * 50 * 4;
        QCOMPARE(file.size() - pixelBytes, 32); // a short header, then the pixels as they are
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = withBluePixels(file.readAll(), pixelBytes);
        if (damage == u"truncate")
            bytes.chop(4);
        else if (damage == u"magic")
            bytes[0] = 'X';
        QVERIFY(file.resize(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QSize size(200, 50);
        if (damage == u"picture") {
            QImage other(400, 100, QImage::Format_ARGB32);
            other.fill(Qt::green);
            other.setPixel(0, 0, qRgb(1, 2, 3)); // another file size, whatever the clock says
            QVERIFY(other.save(path));
        } else if (damage == u"size") {
            size = {100, 25};
        }
        const QColor expected =
            fromDisk ? QColor(Qt::blue) : QColor(damage == u"picture" ? Qt::green : Qt::red);
        QCOMPARE(shown(size).pixelColor(size.width() / 2, size.height() / 2), expected);
        // Only the size first shown in a run is kept: a later one leaves it for the next start.
        if (damage == u"size")
            QCOMPARE(shown({200, 50}).pixelColor(100, 25), QColor(Qt::blue));
    }

    // Pixels taken from the disk stay as they were shown while the file is replaced under them,
    // the only way the cache's files change.
    void imageView_pixelsFromDisk_outliveTheFileReplaced()
    {
        const ScratchPictureCache cache;
        QTemporaryDir dir;
        const QString path = writePicture(dir, {400, 100});
        const QSize size(200, 50);
        const auto shown = [&path, size] {
            auto *view = new ui::ImageView(path, ui::ImageView::Mode::Fill);
            view->resize(size);
            (void)view->grab();
            kittest::settle(); // the decoded pixels reach the disk after the paint
            return view;
        };
        const auto colour = [](ui::ImageView *view) {
            return view->grab().toImage().pixelColor(50, 25);
        };
        delete shown();
        const QFileInfoList files = cache.pictures().entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString kept = files.first().filePath();
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bytes =
            withBluePixels(file.readAll(), qint64(size.width()) * size.height() * 4);
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        QPixmapCache::clear();
        const std::unique_ptr<ui::ImageView> view(shown());
        QCOMPARE(colour(view.get()), QColor(Qt::blue));
        // Replaced whole, as the cache replaces its files: the view keeps what it showed, and a
        // view made afresh no longer finds pixels that fit.
        QSaveFile replacement(kept);
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        QCOMPARE(replacement.write(QByteArray(bytes.size(), '\0')), bytes.size());
        // Windows refuses to replace a file that is mapped, which keeps the pixels as well.
        const bool replaced = replacement.commit();
#if !defined(Q_OS_WIN)
        QVERIFY(replaced);
#endif
        view->update();
        QCOMPARE(colour(view.get()), QColor(Qt::blue));
        QPixmapCache::clear();
        const std::unique_ptr<ui::ImageView> fresh(shown());
        QCOMPARE(colour(fresh.get()), replaced ? QColor(Qt::red) : QColor(Qt::blue));
    }

    // A picture's size is the one its file states, read without decoding it; a file that is not
    // the picture its name says has none.
    void imageView_naturalSize_isTheFilesOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("written");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("png") << QStringLiteral("a.png") << QByteArray("PNG") << QSize(400, 100)
                             << QSize(400, 100);
        QTest::newRow("png, tall and narrow")
            << QStringLiteral("b.PNG") << QByteArray("PNG") << QSize(1, 3000) << QSize(1, 3000);
        QTest::newRow("another format")
            << QStringLiteral("c.bmp") << QByteArray("BMP") << QSize(30, 20) << QSize(30, 20);
        QTest::newRow("not a png, named one")
            << QStringLiteral("d.png") << QByteArray("BMP") << QSize(30, 20) << QSize();
        QTest::newRow("only the signature")
            << QStringLiteral("e.png") << QByteArray("signature") << QSize() << QSize();
        QTest::newRow("missing") << QStringLiteral("f.png") << QByteArray() << QSize() << QSize();
    }

    void imageView_naturalSize_isTheFilesOwn()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QSize, written);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (format == "signature") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        } else if (!format.isEmpty()) {
            QImage image(written, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path, format.constData()));
        }
        const ui::ImageView view(path, ui::ImageView::Mode::Natural);
        QCOMPARE(view.naturalSize(), expected);
    }

    // Equal palettes of separate pages reach the style below as one palette, so what it caches
    // under the palette's key is kept once, not once per page opened.
    void sharedPaletteStyle_equalPalettesReachTheStyleAsOne()
    {
        class Recorder : public QCommonStyle {
        public:
            void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const override
            {
                keys.append(option->palette.cacheKey());
                QCommonStyle::drawComplexControl(control, option, painter, widget);
            }
            mutable QList<qint64> keys;
        };
        auto *recorder = new Recorder;
        ui::SharedPaletteStyle style(recorder);
        const auto draw = [&style](QColor window) {
            QWidget page;
            QPalette palette = page.palette();
            palette.setColor(QPalette::Window, window); // a palette of the page's own
            page.setPalette(palette);
            auto *bar = new QScrollBar(Qt::Vertical, &page);
            bar->setStyle(&style);
            bar->resize(16, 200);
            bar->grab();
        };
        draw(Qt::white);
        draw(Qt::white);
        draw(Qt::red);
        QCOMPARE(recorder->keys.size(), 3);
        QCOMPARE(recorder->keys.at(1), recorder->keys.at(0));
        QVERIFY(recorder->keys.at(2) != recorder->keys.at(0));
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

    void pageFrame_tabGoesFromTheTitleBarThroughTheReadingOrder_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("order listed") << true;
        QTest::newRow("order made") << false;
    }
    void pageFrame_tabGoesFromTheTitleBarThroughTheReadingOrder()
    {
        QFETCH(bool, listed);
        auto *home = new ui::PageFrame;
        ui::Navigator nav(home);
        nav.resize(400, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        auto *page = new ui::PageFrame;
        page->setLeading(ui::PageFrame::Leading::Close);
        auto *column = new QVBoxLayout(page->body());
        QList<QWidget *> body;
        for (const char *name : {"second", "first"}) {
            auto *button = new QPushButton(QString::fromLatin1(name), page->body());
            button->setObjectName(QString::fromLatin1(name));
            column->addWidget(button);
            body.prepend(button);
        }
        if (listed)
            page->setReadingOrder(body);
        // A control the title bar gains after the body was made, at its trailing end.
        auto *trailing = new QPushButton(QStringLiteral("trailing"), page->titleBar());
        trailing->setObjectName(QStringLiteral("trailing"));
        page->titleBar()->layout()->addWidget(trailing);
        nav.push(page);
        kittest::settle();

        QStringList reached;
        for (int i = 0; i < 4; ++i) {
            reached << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList bodyOrder =
            listed ? QStringList{QStringLiteral("first"), QStringLiteral("second")}
                   : QStringList{QStringLiteral("second"), QStringLiteral("first")};
        QCOMPARE(reached,
                 QStringList({QStringLiteral("leadingButton"), QStringLiteral("trailing")}) +
                     bodyOrder);
        // Round to the start, never to the page below.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("leadingButton"));
        QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
    }

    void focusRing_standsOutOnEveryBackground_data()
    {
        QTest::addColumn<QColor>("background");
        // The surfaces a control sits on: white pages, the primary blue of title bars, cards and
        // buttons, buttons in each step's colour, the alert's grey, a dark one.
        for (const QRgb rgb : {0xFFFFFFFF, 0xFF0D47A1, 0xFF4CAF50, 0xFFFBC02D, 0xFF43A047,
                               0xFF2196F3, 0xFFF44336, 0xFFF4F4F6, 0xFF202020})
            QTest::addRow("#%06x", rgb & 0xFFFFFF) << QColor::fromRgba(rgb);
    }
    void focusRing_standsOutOnEveryBackground()
    {
        QFETCH(QColor, background);
        QImage surface(40, 30, QImage::Format_ARGB32);
        surface.fill(background);
        {
            QPainter p(&surface);
            ui::FocusRing::paint(p, QRectF(surface.rect()), 4);
        }
        // Relative luminance and contrast as WCAG measures them; 3 : 1 is its bar for a focus
        // indicator.
        auto luminance = [](const QColor &c) {
            auto channel = [](qreal v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        auto contrast = [&](const QColor &a, const QColor &b) {
            const qreal la = luminance(a);
            const qreal lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // Along each side: the dark line at the edge, the light one inside it.
        for (const QPoint &outer : {QPoint(20, 1), QPoint(20, 28), QPoint(1, 15), QPoint(38, 15)}) {
            QCOMPARE(surface.pixelColor(outer).rgb(), ui::FocusRing::kOuter.rgb());
            const QPoint inward(outer.x() == 1    ? 2
                                : outer.x() == 38 ? -2
                                                  : 0,
                                outer.y() == 1    ? 2
                                : outer.y() == 28 ? -2
                                                  : 0);
            QCOMPARE(surface.pixelColor(outer + inward).rgb(), ui::FocusRing::kInner.rgb());
        }
        // The middle is left as it was.
        QCOMPARE(surface.pixelColor(20, 15), background);
        const qreal best = std::max(contrast(ui::FocusRing::kOuter, background),
                                    contrast(ui::FocusRing::kInner, background));
        QVERIFY2(best >= 3, qPrintable(QString::number(best)));
    }
};

VOQ_KIT_TEST_MAIN(TestKit)
#include "tst_kit.moc"
