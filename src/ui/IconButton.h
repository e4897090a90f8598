#pragma once

#include "ui/InteractionLook.h"

#include <QAbstractButton>

namespace ui {

// A round icon button on a coloured surface: the icon alone, with a circular hover and press
// highlight in the icon's colour and a focus ring when reached from the keyboard.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(const QIcon &icon, int size, int iconSize, const QColor &highlight,
               QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }
    // Where the icon itself is drawn, centred; the rest of the button is room for its highlight
    // and focus ring, transparent at rest.
    QRect iconRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    InteractionLook m_look;
};

} // namespace ui
