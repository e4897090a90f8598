/*
 * One process-wide switch: while it is off, duration() turns every requested length into 0.
 */
#include "ui/Animations.h"

namespace ui {

namespace {
bool s_enabled = true;
}

bool Animations::enabled()
{
    return s_enabled;
}

void Animations::setEnabled(bool enabled)
{
    s_enabled = enabled;
}

int Animations::duration(int ms)
{
    return s_enabled ? ms : 0;
}

} // namespace ui
