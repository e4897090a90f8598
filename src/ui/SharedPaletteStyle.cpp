#include "ui/SharedPaletteStyle.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace ui {

const QColor SharedPaletteStyle::kHandle(0xFFBDBDBD);
const QColor SharedPaletteStyle::kHandleHovered(0xFF9E9E9E);
const QColor SharedPaletteStyle::kHandlePressed(0xFF757575);

namespace {
// The pages have a handful of colour sets; more are forgotten, oldest first.
constexpr std::size_t kMostPalettes = 16;
// The handle stands this far inside the track on its long sides, and rounds its ends.
constexpr qreal kHandleInset = 2;
} // namespace

SharedPaletteStyle::SharedPaletteStyle(QStyle *base)
    : QProxyStyle(base)
{}

const QPalette &SharedPaletteStyle::shared(const QPalette &palette) const
{
    const auto it = std::find(m_seen.begin(), m_seen.end(), palette);
    if (it != m_seen.end()) {
        std::rotate(it, it + 1, m_seen.end());
        return m_seen.back();
    }
    if (m_seen.size() == kMostPalettes)
        m_seen.erase(m_seen.begin());
    m_seen.push_back(palette);
    return m_seen.back();
}

void SharedPaletteStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex *option, QPainter *painter,
                                            const QWidget *widget) const
{
    // Of what the pages show, only scroll bars are drawn from the style's cache.
    if (control == CC_ScrollBar) {
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // The track, from a white button colour: the lightest grey the style below makes.
            QPalette light = slider->palette;
            light.setColor(QPalette::Button, Qt::white);
            QStyleOptionSlider same = *slider;
            same.palette = shared(light);
            same.subControls &= ~SC_ScrollBarSlider;
            QProxyStyle::drawComplexControl(control, &same, painter, widget);
            if (slider->subControls & SC_ScrollBarSlider)
                drawHandle(slider, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void SharedPaletteStyle::drawHandle(const QStyleOptionSlider *slider, QPainter *painter,
                                    const QWidget *widget) const
{
    const QRect handle = subControlRect(CC_ScrollBar, slider, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    const bool active = slider->activeSubControls & SC_ScrollBarSlider;
    QColor color = kHandle;
    if (active && (slider->state & State_Sunken))
        color = kHandlePressed;
    else if (active && (slider->state & State_MouseOver))
        color = kHandleHovered;
    const bool vertical = slider->orientation == Qt::Vertical;
    const QRectF shape =
        QRectF(handle).adjusted(vertical ? kHandleInset : 0, vertical ? 0 : kHandleInset,
                                vertical ? -kHandleInset : 0, vertical ? 0 : -kHandleInset);
    const qreal radius = std::min(shape.width(), shape.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(shape, radius, radius);
    painter->restore();
}

} // namespace ui
