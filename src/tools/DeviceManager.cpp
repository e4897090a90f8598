/*
 * Answers orientation and platform questions from the top-level window's size and the operating
 * system; a test override, while set, replaces the detected system for every later call.
 */
#include "tools/DeviceManager.h"

#include <QWidget>

namespace {
std::optional<platform::OperatingSystem> s_osOverride;
}

bool DeviceManager::isLandscape(const QWidget *context)
{
    const QSize size = context->window()->size();
    return size.width() > size.height();
}

bool DeviceManager::isDesktop()
{
    using platform::OperatingSystem;
    switch (s_osOverride.value_or(platform::currentOperatingSystem())) {
    case OperatingSystem::Windows:
    case OperatingSystem::MacOS:
    case OperatingSystem::Linux:
        return true;
    case OperatingSystem::Other:
        break;
    }
    return false;
}

// Only off the desktop: a wide desktop window is never a mobile landscape.
bool DeviceManager::isMobileLandscape(const QWidget *context)
{
    return isLandscape(context) && !isDesktop();
}

void DeviceManager::setOperatingSystemForTesting(std::optional<platform::OperatingSystem> os)
{
    s_osOverride = os;
}
