/*
 * Chooses the system at compile time from Qt's platform macros; Android builds fall through to
 * Other.
 */
#include "platform/OperatingSystem.h"

#include <QtGlobal>

namespace platform {

OperatingSystem currentOperatingSystem()
{
#if defined(Q_OS_WIN)
    return OperatingSystem::Windows;
#elif defined(Q_OS_MACOS)
    return OperatingSystem::MacOS;
#elif defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    return OperatingSystem::Linux;
#else
    return OperatingSystem::Other;
#endif
}

} // namespace platform
