#include "ui/SharedPaletteStyle.h"

#include <QStyleOptionSlider>

#include <algorithm>

namespace ui {

namespace {
// The pages have a handful of colour sets; more are forgotten, oldest first.
constexpr std::size_t kMostPalettes = 16;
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
            QStyleOptionSlider same = *slider;
            same.palette = shared(slider->palette);
            QProxyStyle::drawComplexControl(control, &same, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace ui
