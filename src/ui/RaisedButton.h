#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

namespace ui {

// A raised button whose background is one fixed colour in every interaction state (normal,
// hovered, focused, pressed): feedback comes from the elevation and a focus ring instead. The
// label is white and may hold several centred lines; where the button is too narrow for a line,
// it wraps between words and the button grows taller.
class RaisedButton : public QAbstractButton {
    Q_OBJECT
public:
    // The default insets between the shape and the label, and the shape's least height.
    static constexpr int kPaddingX = 16;
    static constexpr int kMinHeight = 36;
    static constexpr qreal kRadius = 4;

    explicit RaisedButton(const QString &text = {}, QWidget *parent = nullptr);

    void setBackground(const QColor &color);
    QColor background() const { return m_background; }
    void setFontPixelSize(int px);
    // Extra space around the label, inside the default insets.
    void setLabelInsets(const QMargins &insets);
    QMargins labelInsets() const { return m_labelInsets; }
    // Keeps the label clear of the last `room` pixels of the shape, where a control of its own
    // lies over the button, and of as many at the start, so the label stays centred.
    void setEndRoom(int room);

    // Where the label's text is drawn, in the button's coordinates.
    QRect labelRect() const;
    // Where the button's shape is drawn; the rest of the widget holds its shadow.
    QRect shapeRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The label's box within a shape `width` wide, and the text laid out in it.
    QRect labelArea(const QRect &shape) const;
    QSize wrappedLabelSize(int shapeWidth) const;
    int sideInset(int padding) const;

    // State.
    QColor m_background;
    QMargins m_labelInsets;
    int m_endRoom = 0;
};

} // namespace ui
