#include "ui/ImageView.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>

namespace ui {

namespace {
constexpr int kRedecodeDelayMs = 120;
}

ImageView::ImageView(const QString &path, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_mode(mode)
{
    // Only the header is read here; the pixels are decoded when first painted.
    QImageReader reader(path);
    m_natural = reader.size();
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
    QImageReader reader(m_path);
    reader.setScaledSize(pixels);
    m_pixmap = QPixmap::fromImage(reader.read());
    m_pixmap.setDevicePixelRatio(devicePixelRatioF());
    QPixmapCache::insert(cacheKey(pixels), m_pixmap);
}

QString ImageView::cacheKey(QSize pixels) const
{
    return u"ui::ImageView/" + QString::number(pixels.width()) + u'x' +
           QString::number(pixels.height()) + u'@' + QString::number(devicePixelRatioF()) + u'/' +
           m_path;
}

void ImageView::paintEvent(QPaintEvent *)
{
    const QRect target = pictureRect();
    if (target.isEmpty() || m_natural.isEmpty())
        return;
    const QSize pixels = (QSizeF(target.size()) * devicePixelRatioF()).toSize();
    // While a resize goes on, a size decoded before is taken as it is; any other size scales the
    // last picture until the resize ends.
    if (m_pixmap.isNull())
        decode(pixels);
    else if (m_pixmap.size() != pixels && findDecoded(pixels))
        m_redecode.stop();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_pixmap);
}

} // namespace ui
