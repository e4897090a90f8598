#include "ui/LayeredBox.h"

namespace ui {

LayeredBox::LayeredBox(QWidget *lower, QWidget *upper, QWidget *parent)
    : QWidget(parent)
    , m_lower(lower)
    , m_upper(upper)
{
    lower->setParent(this);
    upper->setParent(this);
    upper->raise();
    setSizePolicy(lower->sizePolicy());
}

QSize LayeredBox::sizeHint() const
{
    return m_lower->sizeHint();
}

QSize LayeredBox::minimumSizeHint() const
{
    return m_lower->minimumSizeHint();
}

bool LayeredBox::hasHeightForWidth() const
{
    return m_lower->hasHeightForWidth();
}

int LayeredBox::heightForWidth(int width) const
{
    return m_lower->heightForWidth(width);
}

void LayeredBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_lower->setGeometry(rect());
    m_upper->setGeometry(rect());
}

} // namespace ui
