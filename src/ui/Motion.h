#pragma once

#include <QProxyStyle>

#include <optional>

class QWidget;

namespace ui {

// How long one of the kit's transitions lasts on `widget`: its designed length `designMs` at
// the style's pace (QStyle::SH_Widget_Animation_Duration, against Qt's usual 200 ms), and 0 when
// the style turns animations off or the widget is not on screen.
int transitionMs(const QWidget *widget, int designMs);

// A style over another that can set the pace of animations; 0 turns them off, so tests and the
// screenshot gallery see the final state of every push and pop at once. Until told otherwise it
// answers as the style below.
class AnimationStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of `base`, as QProxyStyle does.
    explicit AnimationStyle(QStyle *base);

    // The application's, when it has one.
    static AnimationStyle *ofApplication();

    void setDuration(std::optional<int> ms) { m_durationMs = ms; }

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    std::optional<int> m_durationMs;
};

} // namespace ui
