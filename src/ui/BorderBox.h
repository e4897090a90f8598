#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

// A box with a coloured, rounded border and no fill; its content sits inside the border.
class BorderBox : public QWidget {
    Q_OBJECT
public:
    BorderBox(const QColor &color, int width, qreal radius, QWidget *parent = nullptr);

    QColor borderColor() const { return m_color; }
    int borderWidth() const { return m_width; }
    qreal radius() const { return m_radius; }
    // Lays `content` out inside the border with `padding` between the two.
    void setContent(QWidget *content, int padding);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_width;
    qreal m_radius;
};

} // namespace ui
