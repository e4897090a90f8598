#pragma once

#include "ui/InteractionLook.h"

#include <QAbstractButton>

namespace ui {

// A flat button with no label that draws nothing but the hover and press highlight (and the focus
// ring), laid over a picture to make a part of it clickable. Its name for a screen reader is its
// accessible name, since it shows no text.
class HotRegion : public QAbstractButton {
    Q_OBJECT
public:
    explicit HotRegion(const QColor &highlight, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    InteractionLook m_look;
};

} // namespace ui
