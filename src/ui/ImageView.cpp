#include "ui/ImageView.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QRegion>
#include <QResizeEvent>
#include <QResource>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>

namespace ui {

namespace {
constexpr int kRedecodeDelayMs = 120;
// How many pictures of the largest size shown so far the pixmap cache holds at least.
constexpr qint64 kKeptLargest = 4;

// Decoding a large PNG and scaling it down is most of what a start costs, and the window opens at
// the same size at every start. So the size each picture is first shown at in a run is kept on
// disk as raw pixels, one file per picture and device pixel ratio, and the next start reads it
// back instead of decoding. Sizes of later resizes are not kept: they would make the next start,
// at the opening size again, miss. A file that does not match in every respect is a miss, never an
// error: the picture is decoded as if there were none, and the file replaced.
// What tells pixels laid on `backdrop` from those of the bare picture, in a cache key.
QString backdropTag(const QColor &backdrop)
{
    return backdrop.isValid() ? u"/on#" + QString::number(backdrop.rgb(), 16) : QString();
}

namespace disk {

constexpr char kMagic[8] = {'V', 'O', 'Q', 'P', 'I', 'X', '1', '\n'};
constexpr int kHeaderBytes = 8 + 8 + 4 * 4;

QString directory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + u"/pictures";
}

// 64-bit FNV-1a: the same in every process, unlike Qt's seeded hashes.
quint64 fingerprint(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// One picture at one device pixel ratio, on its backdrop if it has one.
QString idOf(const QString &path, qreal dpr, const QColor &backdrop)
{
    return path + u'@' + QString::number(dpr) + backdropTag(backdrop);
}

QString fileFor(const QString &path, qreal dpr, const QColor &backdrop)
{
    const QString dir = directory();
    if (dir.isEmpty())
        return {};
    return dir + u'/' + QString::number(fingerprint(idOf(path, dpr, backdrop).toUtf8()), 16) +
           u".pixels";
}

// What the pixels were decoded from: a changed picture, in a newer build or on disk, misses.
// Size and modification time only, so a hit reads none of the picture's own bytes.
quint64 sourceKey(const QString &path)
{
    qint64 size = 0;
    QDateTime modified;
    if (path.startsWith(u':')) {
        const QResource resource(path);
        size = resource.uncompressedSize();
        modified = resource.lastModified();
    } else if (const QFileInfo info(path); info.exists()) {
        size = info.size();
        modified = info.lastModified();
    }
    return quint64(size) * 1099511628211ULL ^ quint64(modified.toMSecsSinceEpoch());
}

// The file's pixels are mapped into memory rather than read: the first frame then draws them
// straight from the system's file cache, where reading them first wrote every page of fresh
// memory, which cost several times the drawing. The files are only ever replaced whole (written
// beside and renamed over, see `store`), never rewritten in place, so a mapped file keeps its
// pixels for as long as they are shown.
QImage load(const QString &path, qreal dpr, const QColor &backdrop, QSize pixels)
{
    const QString name = fileFor(path, dpr, backdrop);
    if (name.isEmpty())
        return {};
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadOnly))
        return {};
    QDataStream in(file.get());
    char magic[sizeof kMagic] = {};
    quint64 key = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
    qint32 bytesPerLine = 0;
    if (in.readRawData(magic, sizeof magic) != int(sizeof magic) ||
        !std::equal(std::begin(magic), std::end(magic), std::begin(kMagic)))
        return {};
    in >> key >> width >> height >> format >> bytesPerLine;
    if (in.status() != QDataStream::Ok || key != sourceKey(path) ||
        QSize(width, height) != pixels || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats)
        return {};
    // The lines as an image of this size and format lays them out, and nothing more or less.
    const QImage line(width, 1, QImage::Format(format));
    const qint64 bytes = qint64(bytesPerLine) * height;
    if (line.isNull() || line.bytesPerLine() != bytesPerLine ||
        file->size() != kHeaderBytes + bytes)
        return {};
    uchar *mapped = file->map(kHeaderBytes, bytes, QFileDevice::MapPrivateOption);
    if (!mapped)
        return {};
    // A private mapping is copied on write, page by page, so the image may be written to like
    // one of its own (a device pixel ratio set on a read-only image would copy it whole). It owns
    // the file, and with it the mapping: both go with the last copy of the pixels.
    QFile *owner = file.release();
    return QImage(
        mapped, width, height, bytesPerLine, QImage::Format(format),
        [](void *info) { delete static_cast<QFile *>(info); }, owner);
}

void store(const QString &path, qreal dpr, const QColor &backdrop, const QImage &image)
{
    const QString name = fileFor(path, dpr, backdrop);
    if (name.isEmpty() || image.isNull() || !QDir().mkpath(directory()))
        return;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out.writeRawData(kMagic, sizeof kMagic);
    out << quint64(sourceKey(path)) << qint32(image.width()) << qint32(image.height())
        << qint32(image.format()) << qint32(image.bytesPerLine());
    out.writeRawData(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    if (out.status() == QDataStream::Ok)
        file.commit();
}

// True the first time in this run that `path` is decoded at `dpr`.
bool firstDecodeOfRun(const QString &path, qreal dpr, const QColor &backdrop)
{
    static QSet<QString> decoded;
    const QString id = idOf(path, dpr, backdrop);
    if (decoded.contains(id))
        return false;
    decoded.insert(id);
    return true;
}

} // namespace disk

// The size a picture's file states. A PNG's is read off its header: every page asks before its
// first frame, and a reader would set up a whole decoder to answer, which a start that finds its
// pictures on disk needs for nothing else.
QSize naturalSizeOf(const QString &path)
{
    if (QFileInfo(path).suffix().compare(u"png", Qt::CaseInsensitive) == 0) {
        QFile file(path);
        // The signature, then the header chunk, always first: its length, its type, the width
        // and the height.
        constexpr int kHead = 24;
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(kHead) : QByteArray();
        if (head.size() == kHead && head.startsWith("\x89PNG\r\n\x1a\n") &&
            head.sliced(12, 4) == "IHDR") {
            const quint32 width = qFromBigEndian<quint32>(head.constData() + 16);
            const quint32 height = qFromBigEndian<quint32>(head.constData() + 20);
            if (width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX)
                return {int(width), int(height)};
        }
    }
    QImageReader reader(path);
    trustSuffix(reader);
    return reader.size();
}

// `picture` laid on `backdrop`, as the same picture drawn on a surface of that colour would be.
QImage onBackdrop(const QImage &picture, const QColor &backdrop)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(backdrop);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

} // namespace

void trustSuffix(QImageReader &reader)
{
    const QByteArray format = QFileInfo(reader.fileName()).suffix().toLower().toLatin1();
    if (format.isEmpty())
        return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

ImageView::ImageView(const QString &path, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_mode(mode)
{
    // Only the header is read here; the pixels are decoded when first painted.
    m_natural = naturalSizeOf(path);
    if (mode == Mode::Natural) {
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    }
    m_redecode.setSingleShot(true);
    connect(&m_redecode, &QTimer::timeout, this, [this] {
        m_pixmap = QPixmap();
        update();
    });
}

void ImageView::setMaximumFillWidth(int width)
{
    m_maxFillWidth = width;
    updateGeometry();
}

void ImageView::setBackdrop(const QColor &color)
{
    const QColor backdrop = color.isValid() && color.alpha() == 255 ? color : QColor();
    if (backdrop == m_backdrop)
        return;
    m_backdrop = backdrop;
    setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop.isValid());
    m_pixmap = QPixmap();
    update();
}

QSize ImageView::sizeHint() const
{
    if (m_natural.isEmpty())
        return {0, 0};
    if (m_mode == Mode::Natural)
        return m_natural;
    const int w = qRound(height() * qreal(m_natural.width()) / m_natural.height());
    return {std::min(w, m_maxFillWidth), height()};
}

bool ImageView::hasHeightForWidth() const
{
    return m_mode == Mode::Natural;
}

int ImageView::heightForWidth(int width) const
{
    if (m_natural.isEmpty())
        return 0;
    const int w = std::min(width, m_natural.width());
    return qRound(w * qreal(m_natural.height()) / m_natural.width());
}

QRect ImageView::pictureRect() const
{
    if (m_mode == Mode::Fill || m_natural.isEmpty())
        return rect();
    const int w = std::min(width(), m_natural.width());
    const int h = std::min(height(), heightForWidth(w));
    return {(width() - w) / 2, 0, w, h};
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In fill mode the width asked for follows the height just given.
    if (m_mode == Mode::Fill && event->size().height() != event->oldSize().height())
        updateGeometry();
    if (!m_pixmap.isNull())
        m_redecode.start(kRedecodeDelayMs);
}

bool ImageView::findDecoded(QSize pixels)
{
    return QPixmapCache::find(cacheKey(pixels), &m_pixmap);
}

void ImageView::decode(QSize pixels)
{
    // Decoded once per picture and size, for every view that shows it so: a page opened again
    // or a window resized back finds its pictures ready.
    if (findDecoded(pixels))
        return;
    const qreal dpr = devicePixelRatioF();
    const bool first = disk::firstDecodeOfRun(m_path, dpr, m_backdrop);
    // Kept on disk as shown, on its backdrop: a start that finds it holds one copy of the
    // pixels, never the picture and its composition side by side.
    QImage image = disk::load(m_path, dpr, m_backdrop, pixels);
    if (image.isNull()) {
        QImageReader reader(m_path);
        trustSuffix(reader);
        reader.setScaledSize(pixels);
        image = reader.read();
        if (m_backdrop.isValid() && !image.isNull())
            image = onBackdrop(image, m_backdrop);
        // Written after this paint has reached the screen, so the first frame does not wait.
        if (first) {
            QTimer::singleShot(0, [path = m_path, dpr, backdrop = m_backdrop, image] {
                disk::store(path, dpr, backdrop, image);
            });
        }
    }
    m_pixmap = QPixmap::fromImage(std::move(image));
    m_pixmap.setDevicePixelRatio(dpr);
    // The cache keeps nothing larger than its limit, and Qt's default limit is less than one
    // picture filling a 4K screen: there, every page opened would decode its picture afresh.
    // It grows to hold a few of the largest pictures shown so far.
    const qint64 kb = m_pixmap.width() * qint64(m_pixmap.height()) * m_pixmap.depth() / 8 / 1024;
    if (QPixmapCache::cacheLimit() < kKeptLargest * kb)
        QPixmapCache::setCacheLimit(int(std::min<qint64>(kKeptLargest * kb, INT_MAX)));
    QPixmapCache::insert(cacheKey(pixels), m_pixmap);
}

QString ImageView::cacheKey(QSize pixels) const
{
    return u"ui::ImageView/" + QString::number(pixels.width()) + u'x' +
           QString::number(pixels.height()) + u'@' + QString::number(devicePixelRatioF()) +
           backdropTag(m_backdrop) + u'/' + m_path;
}

void ImageView::paintEvent(QPaintEvent *)
{
    const QRect target = pictureRect();
    const bool shown = !target.isEmpty() && !m_natural.isEmpty();
    if (shown) {
        const QSize pixels = (QSizeF(target.size()) * devicePixelRatioF()).toSize();
        // While a resize goes on, a size decoded before is taken as it is; any other size scales
        // the last picture until the resize ends.
        if (m_pixmap.isNull())
            decode(pixels);
        else if (m_pixmap.size() != pixels && findDecoded(pixels))
            m_redecode.stop();
    }
    const bool drawn = shown && !m_pixmap.isNull();
    QPainter p(this);
    if (m_backdrop.isValid()) {
        // The view is opaque: what the picture leaves of its box is the backdrop.
        for (const QRect &r : QRegion(rect()) - (drawn ? QRegion(target) : QRegion()))
            p.fillRect(r, m_backdrop);
    }
    if (!drawn)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_pixmap);
}

} // namespace ui
