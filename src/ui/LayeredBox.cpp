#include "ui/LayeredBox.h"

#include <QStackedLayout>

namespace ui {

LayeredBox::LayeredBox(QWidget *lower, QWidget *upper, QWidget *parent)
    : QWidget(parent)
    , m_lower(lower)
    , m_upper(upper)
{
    auto *stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    // The box's size is the lower layer's alone (below); the layout must not add the upper's.
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    stack->addWidget(lower);
    stack->addWidget(upper);
    // With every layer shown, the current one is the one raised to the top.
    stack->setCurrentWidget(upper);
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

} // namespace ui
