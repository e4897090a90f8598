#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui {

// One row of a list or a menu: a single line of text, the whole row the target, with the hover,
// press and keyboard-focus highlight. Up and Down move between neighbouring rows.
class TextRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kPaddingX = 16;

    TextRow(const QString &text, int height, QWidget *parent = nullptr);

    // An invalid colour means the palette's text colour.
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_color;
    int m_height;
};

} // namespace ui
