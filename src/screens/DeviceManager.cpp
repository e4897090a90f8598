/*
 * Answers layout questions from the window's size and the operating system, letting a window that
 * implements SystemSource override which system counts in the mobile-landscape check.
 */
#include "screens/DeviceManager.h"

#include <QWidget>

namespace screens {

namespace {

bool isDesktopSystem(platform::OperatingSystem os)
{
    using platform::OperatingSystem;
    switch (os) {
    case OperatingSystem::Windows:
    case OperatingSystem::MacOS:
    case OperatingSystem::Linux:
        return true;
    case OperatingSystem::Other:
        break;
    }
    return false;
}

} // namespace

bool DeviceManager::isLandscape(const QWidget *context)
{
    const QSize size = context->window()->size();
    return size.width() > size.height();
}

bool DeviceManager::isDesktop()
{
    return isDesktopSystem(platform::currentOperatingSystem());
}

bool DeviceManager::isMobileLandscape(const QWidget *context)
{
    if (!isLandscape(context))
        return false;
    // A window implementing SystemSource decides the system; any other window falls back to the
    // real running one.
    if (const auto *source = dynamic_cast<const SystemSource *>(context->window()))
        return !isDesktopSystem(source->operatingSystem());
    return !isDesktop();
}

} // namespace screens
