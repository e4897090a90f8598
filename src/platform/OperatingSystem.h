#pragma once

namespace platform {

enum class OperatingSystem { Windows, MacOS, Linux, Other };

// The system this binary was built for.
OperatingSystem currentOperatingSystem();

} // namespace platform
