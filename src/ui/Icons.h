#pragma once

#include <QColor>
#include <QIcon>

namespace ui {

// The few glyphs the kit needs, drawn as vector paths so they are crisp at any pixel ratio.
class Icons {
public:
    static QIcon close(const QColor &color);
    static QIcon menu(const QColor &color);
    static QIcon dropDownCircle(const QColor &color);
    static QIcon print(const QColor &color);
    static QIcon pdfFile(const QColor &color);
    static QIcon markdownFile(const QColor &color);
    static QIcon copy(const QColor &color);
};

} // namespace ui
