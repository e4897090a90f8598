#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace ui {

class CardShadow;

// A rounded surface with an elevation. Its shadow is painted by a sibling just below it, so the
// card's own geometry is exactly its visible outline. Children are clipped to the rounded shape
// by keeping them inside contentInset(), which never lets them reach the curve of a corner.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);
    ~Card() override;

    void setBackground(const QColor &color);
    QColor background() const { return m_background; }
    void setElevation(qreal elevation);
    qreal elevation() const { return m_elevation; }
    void setShadowColor(const QColor &color);
    QColor shadowColor() const { return m_shadowColor; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    // A line along the inside of the outline, following its rounded corners; width 0 for none.
    void setBorder(const QColor &color, int width);
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_borderWidth; }

    // The least distance from the edge that keeps a rectangle clear of the rounded corners.
    int contentInset() const;
    // Lays `content` out to fill the card inside `margins` (never less than contentInset()).
    void setContent(QWidget *content, const QMargins &margins = {});

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void syncShadow();

    // Widgets.
    QPointer<CardShadow> m_shadow;
    // State.
    QColor m_background = Qt::white;
    QColor m_shadowColor = Qt::black;
    qreal m_elevation = 1;
    qreal m_radius = 4;
    QColor m_borderColor;
    int m_borderWidth = 0;
};

} // namespace ui
