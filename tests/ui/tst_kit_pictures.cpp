// The widget kit's pictures: their natural and filled sizes, the pixels they are decoded at,
// and what they stand on.
#include "support/KitTest.h"

#include "ui/ImageView.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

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

// A picture of `size` in one colour, as the file `name` in `dir`.
void writeFilled(const QTemporaryDir &dir, const QString &name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QVERIFY(image.save(dir.filePath(name)));
}

} // namespace

class TestKitPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void imageView_naturalAndFill()
    {
        QTemporaryDir dir;
        const QString path = kittest::writePicture(dir, {400, 100});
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
            return kittest::onWhite(&surface);
        };
        const QImage plain = shown(false);
        QVERIFY(!opaque);
        QCOMPARE(shown(true), plain);
        QVERIFY(opaque);
        // Not all white: the picture itself is there.
        QVERIFY(plain.pixel(10 + box.width() / 2, 10 + box.height() / 4) != qRgb(255, 255, 255));
    }

    // A picture is decoded once per size for every view that shows it so, even one larger than
    // the toolkit's whole default cache (a page's picture on a 4K screen), given the cache an
    // application sets up for its pictures.
    void imageView_decodedOncePerSize()
    {
        const int limit = QPixmapCache::cacheLimit();
        const auto restore = qScopeGuard([limit] { QPixmapCache::setCacheLimit(limit); });
        QPixmapCache::setCacheLimit(64 * 1024);
        QPixmapCache::clear();
        QTemporaryDir dir;
        const QSize large(2100, 2100); // 17 MB of pixels; Qt keeps at most 10 MB by default
        const QString name = QStringLiteral("large.png");
        const auto shown = [&](QSize size) {
            ui::ImageView view(dir.filePath(name), ui::ImageView::Mode::Fill);
            view.resize(size);
            return view.grab().toImage().pixelColor(size.width() / 2, size.height() / 2);
        };
        writeFilled(dir, name, large, Qt::red);
        QCOMPARE(shown(large), QColor(Qt::red));
        QCOMPARE(shown({1000, 1000}), QColor(Qt::red));
        writeFilled(dir, name, large, Qt::blue);
        // The pixels decoded before, not the file, at each size shown before; a new size is
        // decoded from the file as it is now.
        QCOMPARE(shown(large), QColor(Qt::red));
        QCOMPARE(shown({1000, 1000}), QColor(Qt::red));
        QCOMPARE(shown({500, 500}), QColor(Qt::blue));
    }

    // Beside a picture lie its renditions at other sizes: a view decodes the smallest one that
    // covers the pixels it shows, and keeps the natural size of the picture's own file.
    void imageView_decodesTheSmallestRenditionThatCovers_data()
    {
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("a rendition's own size") << QSize(100, 25) << QColor(Qt::blue);
        QTest::newRow("smaller than the smallest") << QSize(60, 15) << QColor(Qt::blue);
        QTest::newRow("between two") << QSize(150, 40) << QColor(Qt::green);
        QTest::newRow("the larger rendition's size") << QSize(200, 50) << QColor(Qt::green);
        QTest::newRow("a pixel wider than it") << QSize(201, 50) << QColor(Qt::red);
        QTest::newRow("wide enough, too high") << QSize(150, 60) << QColor(Qt::red);
        QTest::newRow("the picture's own size") << QSize(400, 100) << QColor(Qt::red);
        QTest::newRow("enlarged") << QSize(800, 200) << QColor(Qt::red);
    }
    void imageView_decodesTheSmallestRenditionThatCovers()
    {
        QFETCH(QSize, shown);
        QFETCH(QColor, expected);
        QPixmapCache::clear();
        QTemporaryDir dir;
        const QString path = kittest::writePicture(dir, {400, 100}); // red, p.png
        writeFilled(dir, QStringLiteral("p@100x25.png"), {100, 25}, Qt::blue);
        writeFilled(dir, QStringLiteral("p@200x50.png"), {200, 50}, Qt::green);
        // Not renditions of this picture, though smaller than any and large enough to cover:
        // another picture's, another format's, and names that state no size.
        for (const char *name : {"pp@80x20.png", "p@80x20.bmp", "p@80x20x.png", "p@x20.png",
                                 "p@80.png", "p@-80x20.png", "p@.png"})
            writeFilled(dir, QString::fromLatin1(name), {80, 20}, Qt::yellow);
        ui::ImageView view(path, ui::ImageView::Mode::Fill);
        view.resize(shown);
        QCOMPARE(view.grab().toImage().pixelColor(shown.width() / 2, shown.height() / 2), expected);
        // The layout knows only the picture's own file.
        const ui::ImageView natural(path, ui::ImageView::Mode::Natural);
        QCOMPARE(natural.naturalSize(), QSize(400, 100));
        QCOMPARE(natural.sizeHint(), QSize(400, 100));
        QCOMPARE(natural.heightForWidth(1000), 100);
    }

    // A rendition made as the view shrinks the picture, the way the asset generator makes them,
    // shows exactly the pixels of the picture shrunk to that size.
    void imageView_renditionAtTheSizeShown_looksAsThePictureShrunk_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("shrunk") << QSize(97, 31) << false;
        QTest::newRow("shrunk, on a backdrop") << QSize(97, 31) << true;
        QTest::newRow("stretched across") << QSize(150, 20) << false;
    }
    void imageView_renditionAtTheSizeShown_looksAsThePictureShrunk()
    {
        QFETCH(QSize, size);
        QFETCH(bool, backdrop);
        QTemporaryDir bare;
        QTemporaryDir withRendition;
        const QString alone = writeTranslucentPicture(bare, {200, 80});
        const QString picture = writeTranslucentPicture(withRendition, {200, 80});
        QImageReader reader(picture);
        reader.setScaledSize(size);
        QVERIFY(reader.read().save(withRendition.filePath(
            QStringLiteral("translucent@%1x%2.png").arg(size.width()).arg(size.height()))));
        const auto shown = [&](const QString &path) {
            QPixmapCache::clear();
            QWidget surface;
            surface.resize(size + QSize(20, 20));
            auto *view = new ui::ImageView(path, ui::ImageView::Mode::Fill, &surface);
            if (backdrop)
                view->setBackdrop(Qt::white);
            view->setGeometry(QRect(QPoint(10, 10), size));
            return kittest::onWhite(&surface);
        };
        QCOMPARE(ui::ImageView(picture, ui::ImageView::Mode::Fill).sourceFor(size),
                 withRendition.filePath(
                     QStringLiteral("translucent@%1x%2.png").arg(size.width()).arg(size.height())));
        QCOMPARE(shown(picture), shown(alone));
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
};

VOQ_KIT_TEST_MAIN(TestKitPictures)
#include "tst_kit_pictures.moc"
