#pragma once

class QWidget;

namespace app {

// The window's size and place, and whether it was maximised, from one run to the next: kept in
// the app's own settings (never among the notes) under kKey.
struct WindowGeometry {
    static constexpr auto kKey = "window/geometry";

    // Where the last run left the window, brought back onto a screen when that place lies off
    // every screen there is now; a first run gets a comfortable landscape window that fits the
    // screen it opens on. Call before the window is shown.
    static void restore(QWidget &window);
    static void save(const QWidget &window);
};

} // namespace app
