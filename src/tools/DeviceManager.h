#pragma once

#include "platform/OperatingSystem.h"

#include <optional>

class QWidget;

// The questions every orientation-dependent layout asks, answered from the window's current
// logical size and the operating system.
class DeviceManager {
public:
    DeviceManager() = delete;

    // True exactly when the window is wider than it is tall; a square window is not landscape.
    static bool isLandscape(const QWidget *context);
    // True on Windows, macOS and Linux; false on phones and tablets.
    static bool isDesktop();
    static bool isMobileLandscape(const QWidget *context);

    // Lets tests pretend to run on another system (say, a phone's); nullopt restores the real one.
    static void setOperatingSystemForTesting(std::optional<platform::OperatingSystem> os);
};
