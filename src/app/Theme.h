#pragma once

#include <QRgb>

// The theme's primary colour: the title bars of the home, state and report pages, the state
// page's card, the bars beside the home description, and "More info".
inline constexpr QRgb kPrimaryColor = 0xFF0D47A1;
