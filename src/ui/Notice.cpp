#include "ui/Notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ui {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
} // namespace

Notice::Notice(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("notice"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    m_label->setObjectName(QStringLiteral("noticeText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    QFont f = m_label->font();
    f.setPixelSize(14);
    m_label->setFont(f);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_label);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void Notice::showText(const QString &text)
{
    m_label->setText(text);
    reposition();
    show();
    raise();
    m_timer.start(kVisibleMs);
}

QString Notice::text() const
{
    return m_label->text();
}

void Notice::reposition()
{
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int w = std::min(kMaxWidth, area.width() - 2 * kMargin);
    const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
    setGeometry(area.x() + (area.width() - w) / 2, area.bottom() - kMargin - h + 1, w, h);
}

void Notice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF323232));
    p.drawRoundedRect(rect(), 4, 4);
}

void Notice::mouseReleaseEvent(QMouseEvent *)
{
    m_timer.stop();
    hide();
}

} // namespace ui
