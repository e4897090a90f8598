#include "ui/ImageView.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ui {

namespace {
constexpr int kRedecodeDelayMs = 120;

// What tells pixels laid on `backdrop` from those of the bare picture, in a cache key.
QString backdropTag(const QColor &backdrop)
{
    return backdrop.isValid() ? u"/on#" + QString::number(backdrop.rgb(), 16) : QString();
}

// W×H in a rendition's name `base@WxH.png`; empty when the name is not one.
QSize renditionSize(QStringView name, QStringView base, QStringView suffix)
{
    if (!name.startsWith(base) || !name.endsWith(suffix) ||
        name.size() <= base.size() + 1 + suffix.size() || name.at(base.size()) != u'@')
        return {};
    const QStringView size = name.sliced(base.size() + 1).chopped(suffix.size());
    const qsizetype x = size.indexOf(u'x');
    bool wide = false;
    bool high = false;
    const int w = x > 0 ? size.first(x).toInt(&wide) : 0;
    const int h = x > 0 ? size.sliced(x + 1).toInt(&high) : 0;
    return wide && high && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

// `picture` laid on `backdrop`, as the same picture drawn on a surface of that colour would be.
// The backdrop goes under the picture in its own pixels: the home page's diagram is decoded as
// the first frame is drawn, and a second copy of it would raise the start's peak memory.
QImage onBackdrop(QImage picture, const QColor &backdrop)
{
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.fillRect(picture.rect(), QColor(backdrop.rgb())); // opaque, as an RGB32 fill is
    }
    // Opaque now: the same pixels, without the alpha channel's work at every paint.
    return std::move(picture).convertToFormat(QImage::Format_RGB32);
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
    // Only the header is read here; the pixels are decoded when first painted. A reader told
    // the format does not look whether the file is there, and would complain of reading nothing.
    const QFileInfo file(path);
    if (file.exists()) {
        QImageReader reader(path);
        trustSuffix(reader);
        m_natural = reader.size();
    }
    // The renditions are found by their names alone: none is opened before it is shown.
    const QString base = file.completeBaseName();
    const QString suffix = u'.' + file.suffix();
    const QDir folder = file.dir();
    for (const QString &name : folder.entryList({base + u"@*" + suffix}, QDir::Files)) {
        if (const QSize size = renditionSize(name, base, suffix); !size.isEmpty())
            m_renditions.append({folder.filePath(name), size});
    }
    std::sort(m_renditions.begin(), m_renditions.end(), [](const Rendition &a, const Rendition &b) {
        return qint64(a.size.width()) * a.size.height() < qint64(b.size.width()) * b.size.height();
    });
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

QString ImageView::sourceFor(QSize pixels) const
{
    for (const Rendition &rendition : m_renditions) {
        if (rendition.size.width() >= pixels.width() && rendition.size.height() >= pixels.height())
            return rendition.path;
    }
    return m_path;
}

void ImageView::decode(QSize pixels)
{
    // Decoded once per picture and size, for every view that shows it so: a page opened again
    // or a window resized back finds its pictures ready.
    if (findDecoded(pixels))
        return;
    QImageReader reader(sourceFor(pixels));
    trustSuffix(reader);
    // A rendition drawn at these very pixels is read as it is.
    if (reader.size() != pixels)
        reader.setScaledSize(pixels);
    QImage image = reader.read();
    // Laid on its backdrop once, here: the cache holds one copy of the pixels as shown.
    if (m_backdrop.isValid() && !image.isNull())
        image = onBackdrop(std::move(image), m_backdrop);
    m_pixmap = QPixmap::fromImage(std::move(image));
    m_pixmap.setDevicePixelRatio(devicePixelRatioF());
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
