#include "ui/LayeredBox.h"

#include <QStackedLayout>

namespace ui {

namespace {
// Both layers stacked and shown, sized by the lower one alone. A plain stacked layout answers for
// its largest layer and claims to grow every way, which would hand the box the upper layer's
// height and room its lower layer never asked for.
class LowerSizedStack final : public QStackedLayout {
public:
    using QStackedLayout::QStackedLayout;
    Qt::Orientations expandingDirections() const override
    {
        return count() ? itemAt(0)->expandingDirections() : Qt::Orientations();
    }
    bool hasHeightForWidth() const override { return lower() && lower()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return lower() ? lower()->heightForWidth(width) : -1;
    }

private:
    QWidget *lower() const { return count() ? itemAt(0)->widget() : nullptr; }
};
} // namespace

LayeredBox::LayeredBox(QWidget *lower, QWidget *upper, QWidget *parent)
    : QWidget(parent)
    , m_lower(lower)
    , m_upper(upper)
{
    auto *stack = new LowerSizedStack(this);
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
