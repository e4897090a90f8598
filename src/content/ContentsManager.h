#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace content {

// The framework's shape: six steps, three to each of the two states.
inline constexpr int kStepCount = 6;
inline constexpr int kStepsPerState = 3;
// The current state (1) holds steps 1 to 3, the desired state (2) steps 4 to 6.
constexpr int firstStepOf(int state)
{
    return (state - 1) * kStepsPerState + 1;
}

// The six step titles in step order (Discover … Implement), read at step − 1.
inline constexpr std::array<QStringView, kStepCount> steps_titles{
    u"Discover", u"Define", u"Frame", u"Ideate", u"Translate", u"Implement",
};

// The fixed content of the guide. Each entry is made on its first read and then shared,
// read-only, until the program ends.
class ContentsManager {
public:
    ContentsManager() = delete;

    // The six step texts (HTML fragments) in step order.
    static const QStringList &steps_msgs();
    // The six step colours in step order; entries 2 to 4 are the named colours below.
    static const std::array<QRgb, 6> &colors();
    static const QRgb &color_define();
    static const QRgb &color_frame();
    static const QRgb &color_ideate();

    // The plain colours of steps 1, 5 and 6.
    static constexpr QRgb kDiscoverColor = 0xFF4CAF50;
    static constexpr QRgb kTranslateColor = 0xFF2196F3;
    static constexpr QRgb kImplementColor = 0xFFF44336;

    // The home page's description of the framework.
    static const QString &main_description();
    // The two state texts: the current state and the desired state.
    static const QString &current_state_msg();
    static const QString &desired_state_msg();
};

} // namespace content
