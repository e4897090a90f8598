// How the widget kit paints: cards and their shadows, bordered boxes, the look of a button in
// each state, the focus ring.
#include "support/KitTest.h"

#include "ui/BorderBox.h"
#include "ui/Card.h"
#include "ui/InteractionLook.h"
#include "ui/Shadow.h"
#include "ui/SharedPaletteStyle.h"
#include "ui/TextRow.h"

#include <QCommonStyle>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyleOptionSlider>

#include <cmath>

// Lets ui::Interaction serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(ui::Interaction)

namespace {

// A card as one antialiased outline draws it: background, then the border along the inside.
QImage outlinedCard(QSize surface, QRect card, qreal radius, QColor background, QColor border,
                    int width)
{
    // The reference drawing: RGB32 on white, the size of the whole surface.
    QImage image(surface, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn from the card's top left, so its rectangle starts at 0, 0.
    p.translate(card.topLeft());
    const QRectF all(0, 0, card.width(), card.height());
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(all, radius, radius);
    // A zero width draws no border at all, only the background.
    if (width > 0) {
        // A pen straddles its path, so insetting by half the width keeps the stroke inside the
        // card, and the radius shrinks by the same half to follow the outer curve: width 3 on
        // radius 10 strokes a rect inset 1.5 with radius 8.5.
        const qreal half = width / 2.0;
        p.setPen(QPen(border, width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(all.adjusted(half, half, -half, -half), radius - half, radius - half);
    }
    return image;
}

} // namespace

class TestKitPainting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void interactionLook_mapsEachStateToItsOverlay_data()
    {
        QTest::addColumn<ui::Interaction>("state");
        // What opacity() must answer and what the overlay's alpha is scaled from.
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
        // Each state's opacity comes from its own field; rest has none and yields zero.
        const ui::InteractionLook look{
            .highlight = Qt::red, .hover = 0.1, .focus = 0.2, .pressed = 0.3};
        QCOMPARE(look.opacity(state), opacity);
        const QColor overlay = look.overlay(state);
        // The alpha is the opacity times 255, rounded: 0.1 gives 26, 0.2 gives 51, 0.3 gives 77.
        QCOMPARE(overlay.alpha(), qRound(opacity * 255));
        // At zero opacity only the alpha is checked; the colour is left open.
        if (opacity > 0)
            QCOMPARE(overlay.rgb(), QColor(Qt::red).rgb());
    }

    void interactionLook_stateOfAButton_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("hovered");
        // The reasons the focus came for, in turn; none: the button never had it.
        QTest::addColumn<QList<Qt::FocusReason>>("focus");
        // state counts the focus; pointer leaves it out and sees only press and hover.
        QTest::addColumn<ui::Interaction>("state");
        QTest::addColumn<ui::Interaction>("pointer");
        // The last input before the focus moves: a key, or else a click beside the buttons.
        QTest::addColumn<bool>("afterKey");
        using R = QList<Qt::FocusReason>;
        using I = ui::Interaction;
        QTest::newRow("rest") << false << false << R{} << I::Rest << I::Rest << false;
        QTest::newRow("hover") << false << true << R{} << I::Hover << I::Hover << false;
        QTest::newRow("pressed") << true << false << R{} << I::Pressed << I::Pressed << false;
        // Tab, Backtab and Shortcut reasons show the focus state; pointer stays at rest for each.
        QTest::newRow("tab") << false << false << R{Qt::TabFocusReason} << I::Focus << I::Rest
                             << false;
        QTest::newRow("backtab") << false << false << R{Qt::BacktabFocusReason} << I::Focus
                                 << I::Rest << false;
        QTest::newRow("shortcut") << false << false << R{Qt::ShortcutFocusReason} << I::Focus
                                  << I::Rest << false;
        // Focus by a click, or by the window's activation, shows nothing.
        QTest::newRow("click") << false << false << R{Qt::MouseFocusReason} << I::Rest << I::Rest
                               << false;
        QTest::newRow("given by the stack")
            << false << false << R{Qt::OtherFocusReason} << I::Rest << I::Rest << false;
        // The stack hands the focus on after a key: the user is at the keyboard and sees where.
        QTest::newRow("given by the stack after a key")
            << false << false << R{Qt::OtherFocusReason} << I::Focus << I::Rest << true;
        QTest::newRow("window activated first")
            << false << false << R{Qt::ActiveWindowFocusReason} << I::Rest << I::Rest << false;
        // A later activation of the window keeps the state a Tab gave, but a later click clears
        // it.
        QTest::newRow("tab, then the window again")
            << false << false << R{Qt::TabFocusReason, Qt::ActiveWindowFocusReason} << I::Focus
            << I::Rest << false;
        QTest::newRow("tab, then a click")
            << false << false << R{Qt::TabFocusReason, Qt::MouseFocusReason} << I::Rest << I::Rest
            << false;
        // Focus outranks hover in state while pointer still reports hover; a press outranks both.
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
        // A second control takes the focus before each reason, so every setFocus on the row is a
        // real change of focus.
        auto *other = new QPushButton(&window);
        auto *row = new ui::TextRow(QStringLiteral("row"), 40, &window);
        // Moved below the other button, which keeps the window's top left.
        row->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Shift alone makes the last input a key without typing anything; otherwise the last input
        // is a click at 150, 150.
        if (afterKey)
            QTest::keyClick(&window, Qt::Key_Shift);
        else
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 150));
        // Each reason in turn, so in the rows with two the later one decides.
        for (Qt::FocusReason reason : focus) {
            other->setFocus(Qt::OtherFocusReason);
            row->setFocus(reason);
            QVERIFY(row->hasFocus());
        }
        row->setDown(pressed);
        // What the application sets as the pointer comes and goes.
        row->setAttribute(Qt::WA_UnderMouse, hovered);
        // interactionOf gives the look with focus counted, pointerInteractionOf the look without.
        QCOMPARE(ui::interactionOf(row), state);
        QCOMPARE(ui::pointerInteractionOf(row), pointer);
        QVERIFY(row->testAttribute(Qt::WA_Hover)); // repaints as the pointer comes and goes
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
        // 13 on each side: the 3 pixel line plus 10.
        QCOMPARE(box->layout()->contentsMargins(), QMargins(13, 13, 13, 13));
        // No shadow beside it, and what lies below shows through it but for the line.
        QCOMPARE(parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
        const QImage shot = parent.grab().toImage();
        // The box's centre is the parent's white, so the box fills nothing of its own.
        QCOMPARE(shot.pixel(box->geometry().center()), qRgb(255, 255, 255));
        // One pixel below the top edge lies on the 3 pixel line.
        QCOMPARE(shot.pixel(box->geometry().center().x(), box->y() + 1), QColor(Qt::blue).rgb());
    }

    // A card's pixels are those of one antialiased outline: its background, then its border
    // along the inside.
    void card_paintsAsOneOutline_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("border");
        const QColor blue(0xFF0D47A1);
        // Rows cover no border, a translucent fill, fractional and zero radii, a border wider than
        // the radius, and cards narrower or lower than two corners.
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
        // Border colour, distinct from every background in the rows.
        const QColor line(0xFFD81B60);
        QWidget surface;
        // 20 pixels of margin around the card on each side.
        surface.resize(size + QSize(40, 40));
        auto *card = new ui::Card(&surface);
        card->setElevation(0); // no shadow: the outline alone is compared
        card->setRadius(radius);
        card->setBackground(background);
        card->setBorder(line, border);
        const QRect at(QPoint(20, 20), size);
        card->setGeometry(at);
        // The same surface as the one QPainter outline in outlinedCard draws it.
        const QImage expected = outlinedCard(surface.size(), at, radius, background, line, border);
        QCOMPARE(kittest::onWhite(&surface), expected);
        // On the screen too, as the window paints it.
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        kittest::settle();
        // The window as the screen shows it, converted to RGB32 so it and expected share a format.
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
        // Shadow first, then the shape on top as an opaque white rounded rect of the same radius,
        // so the two kinds may differ only where the shape covers them.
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
    // the short shadow.
    void shadow_longerShape_drawsOutItsStraightMiddle_data()
    {
        QTest::addColumn<Qt::Orientation>("axis");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("elevation");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("kind");
        // Shadow::Shape is carried as an int and turned back at the call.
        const int opaque = int(ui::Shadow::Shape::Opaque);
        const int translucent = int(ui::Shadow::Shape::Translucent);
        // Rows cover both axes, square corners on a tall drawer, and tinted and translucent
        // colours.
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
        // Across the axis the shape is the same; along it, short, and long as a large window's
        // card.
        const int across = 180;
        const int shortLength = 150;
        // 1037 long, so the long shape adds 887 along the axis.
        const int longLength = 1000 + 37;
        // x 30.25 puts the shape's left edge between pixels.
        const QPointF at(30.25, 20);
        const auto painted = [&](int length) {
            const QSizeF size = wide ? QSizeF(length, across) : QSizeF(across, length);
            // 60 pixels extra each way leave room for the shadow beyond the shape.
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
        // The row at the middle of the short shape: tall shapes start at y 20, giving 20 + 75 =
        // 95; wide ones at int(30.25) = 30, giving 105.
        const int middle = int(wide ? at.x() : at.y()) + shortLength / 2;
        const int added = longLength - shortLength;
        // A whole scanline's bytes, so comparing two lines compares every pixel in them.
        const auto line = [](const QImage &image, int y) {
            return QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)),
                              image.bytesPerLine());
        };
        for (int y = 0; y < longer.height(); ++y) {
            // Rows before the middle match as they are, the next 887 all match the middle row, and
            // the rest match 887 rows earlier: for a tall shadow, row 500 is compared with 95 and
            // row 1000 with 113.
            const int from = y < middle ? y : y < middle + added ? middle : y - added;
            if (line(longer, y) != line(shorter, from))
                QFAIL(qPrintable(QStringLiteral("line %1 is not line %2 of the shorter shadow")
                                     .arg(y)
                                     .arg(from)));
        }
    }

    // Equal palettes of separate pages reach the style below as one palette, so what it caches
    // under the palette's key is kept once, not once per page opened.
    void sharedPaletteStyle_equalPalettesReachTheStyleAsOne()
    {
        // Notes the palette's cache key each time a complex control such as the scroll bar is
        // drawn, then draws as usual.
        class Recorder : public QCommonStyle {
        public:
            void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const override
            {
                keys.append(option->palette.cacheKey());
                QCommonStyle::drawComplexControl(control, option, painter, widget);
            }
            // Mutable because drawing is const.
            mutable QList<qint64> keys;
        };
        auto *recorder = new Recorder;
        ui::SharedPaletteStyle style(recorder);
        // Each call builds a fresh page with a palette of its own and paints one scroll bar
        // through style.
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
        // Three draws, one key each; the two white pages share a key, the red one has another.
        QCOMPARE(recorder->keys.size(), 3);
        QCOMPARE(recorder->keys.at(1), recorder->keys.at(0));
        QVERIFY(recorder->keys.at(2) != recorder->keys.at(0));
    }

    // A scroll bar's handle stands out from its track, on the white page and on a coloured card:
    // the track is the lighter of the two.
    void sharedPaletteStyle_handleStandsOutFromTheTrack_data()
    {
        QTest::addColumn<QColor>("surface");
        QTest::newRow("white page") << QColor(Qt::white);
        QTest::newRow("primary blue") << QColor(0xFF0D47A1);
    }
    void sharedPaletteStyle_handleStandsOutFromTheTrack()
    {
        QFETCH(QColor, surface);
        // Fusion below the shared-palette style.
        ui::SharedPaletteStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QWidget page;
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, surface);
        // Window and Base both set, so whichever one the style paints from, the surface colour
        // lies under the bar.
        palette.setColor(QPalette::Base, surface);
        page.setPalette(palette);
        auto *bar = new QScrollBar(Qt::Vertical, &page);
        bar->setStyle(&style);
        // Range 0 to 100 with a page of 25; the value stays 0, so the handle sits at the top.
        bar->setRange(0, 100);
        bar->setPageStep(25);
        bar->resize(bar->sizeHint().width(), 300);
        const QImage shot = bar->grab().toImage();
        // The option the scroll bar would build for itself, so subControlRect gives the rectangles
        // it painted.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->value();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.subControls = QStyle::SC_All;
        const QRect handle =
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const QRect groove =
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        QVERIFY(!handle.isEmpty());
        // More than 20 pixels of track below the handle, so the sample 10 above the groove's
        // bottom lies on the track.
        QVERIFY(groove.bottom() > handle.bottom() + 20);
        const int handleGray = qGray(shot.pixel(handle.center()));
        const int trackGray = qGray(shot.pixel(groove.center().x(), groove.bottom() - 10));
        // The track must be at least 40 grey levels lighter than the handle.
        QVERIFY2(trackGray - handleGray >= 40,
                 qPrintable(QStringLiteral("handle %1, track %2").arg(handleGray).arg(trackGray)));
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
        // The shadow is the card's sibling: the one other direct child of parent.
        QWidget *shadow = nullptr;
        for (QWidget *w : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != card)
                shadow = w;
        QVERIFY(shadow);
        // It covers the card, lets presses through, and follows when the card moves.
        QVERIFY(shadow->geometry().contains(card->geometry()));
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
        card->move(10, 10);
        QVERIFY(shadow->geometry().contains(card->geometry()));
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
        // 40 by 30 of the background, the ring painted over the whole rect.
        QImage surface(40, 30, QImage::Format_ARGB32);
        surface.fill(background);
        {
            // Scoped, so the painter ends before the pixels are read.
            QPainter p(&surface);
            ui::FocusRing::paint(p, QRectF(surface.rect()), 4);
        }
        // Relative luminance and contrast as WCAG measures them; 3 : 1 is its bar for a focus
        // indicator.
        auto luminance = [](const QColor &c) {
            // An sRGB channel turned to linear light, as WCAG defines it.
            auto channel = [](qreal v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        auto contrast = [&](const QColor &a, const QColor &b) {
            const qreal la = luminance(a);
            const qreal lb = luminance(b);
            // The lighter plus 0.05 over the darker plus 0.05: white on black gives 1.05 / 0.05 =
            // 21.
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
        // Only the better of the two lines has to reach 3 : 1, so on each background one line at
        // least stands out.
        const qreal best = std::max(contrast(ui::FocusRing::kOuter, background),
                                    contrast(ui::FocusRing::kInner, background));
        QVERIFY2(best >= 3, qPrintable(QString::number(best)));
    }
};

VOQ_KIT_TEST_MAIN(TestKitPainting)
#include "tst_kit_painting.moc"
