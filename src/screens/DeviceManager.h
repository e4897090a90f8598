#pragma once

#include "platform/OperatingSystem.h"

#include <QtGlobal>

class QWidget;

namespace screens {

// A window that answers for the system it shows: tests and the gallery lay a phone's pages out
// in a desktop window by making the window answer "other".
class SystemSource {
public:
    SystemSource() = default;
    virtual ~SystemSource() = default;
    Q_DISABLE_COPY_MOVE(SystemSource)
    virtual platform::OperatingSystem operatingSystem() const = 0;
};

// The questions every orientation-dependent layout asks, answered from the window's current
// logical size and the operating system.
class DeviceManager {
public:
    DeviceManager() = delete;

    // True exactly when the window is wider than it is tall; a square window is not landscape.
    static bool isLandscape(const QWidget *context);
    // True on Windows, macOS and Linux; false on phones and tablets.
    static bool isDesktop();
    // Landscape, and not a desktop; the system is the one the context's window answers for
    // when it is a SystemSource, the real one otherwise.
    static bool isMobileLandscape(const QWidget *context);
};

} // namespace screens
