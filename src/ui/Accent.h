#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace ui {

// The theme's primary colour as a page sees it: the application puts it in the palette's
// Highlight role, so the pages inherit it with the rest of the theme.
inline QColor accentColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::Highlight);
}

} // namespace ui
