#pragma once

#include <QWidget>

namespace ui {

// Two layers in one box: the lower layer gives the box its size, the upper one covers it whole.
// A stacked layout that shows both places them; only the lower one is asked for a size.
class LayeredBox : public QWidget {
    Q_OBJECT
public:
    LayeredBox(QWidget *lower, QWidget *upper, QWidget *parent = nullptr);

    QWidget *lower() const { return m_lower; }
    QWidget *upper() const { return m_upper; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    QWidget *m_lower;
    QWidget *m_upper;
};

} // namespace ui
