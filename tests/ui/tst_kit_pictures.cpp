// The widget kit's pictures: their natural and filled sizes, the pixels they are decoded at,
// and what they stand on.
#include "support/KitTest.h"

#include "ui/ImageView.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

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
            return kittest::onWhite(&surface);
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
        const QString path = kittest::writePicture(dir, {400, 100});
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
        const QString path = kittest::writePicture(dir, {400, 100});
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
};

VOQ_KIT_TEST_MAIN(TestKitPictures)
#include "tst_kit_pictures.moc"
