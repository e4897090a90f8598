/*
 * Scales the kit's designed transition lengths by the style's animation-duration hint, and offers
 * a proxy style that can override that hint for the whole application.
 */
#include "ui/Motion.h"

#include <QApplication>
#include <QWidget>

namespace ui {

namespace {
constexpr int kQtUsualDurationMs = 200;
} // namespace

int transitionMs(const QWidget *widget, int designMs)
{
    if (!widget->isVisible())
        return 0;
    const int pace =
        widget->style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, widget);
    // Example: designMs 300 at a pace of 100 gives 150 ms; integer division truncates.
    return pace <= 0 ? 0 : designMs * pace / kQtUsualDurationMs;
}

AnimationStyle::AnimationStyle(QStyle *base)
    : QProxyStyle(base)
{}

AnimationStyle *AnimationStyle::ofApplication()
{
    return qobject_cast<AnimationStyle *>(QApplication::style());
}

int AnimationStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    if (hint == SH_Widget_Animation_Duration && m_durationMs)
        return *m_durationMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace ui
