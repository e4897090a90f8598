#pragma once

namespace ui {

// One switch for every transition of the kit, so tests and the screenshot gallery see the final
// state of a push or pop at once.
class Animations {
public:
    static bool enabled();
    static void setEnabled(bool enabled);
    // `ms` while animations are on, 0 while they are off.
    static int duration(int ms);
};

} // namespace ui
