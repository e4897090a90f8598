#include "app/WindowGeometry.h"

#include "platform/AppSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace app {

namespace {

const QSize kFirstSize(1280, 800);
constexpr qreal kFirstShare = 0.9; // of the screen, at most
// Enough of the window's top edge on a screen to take hold of it there and drag it.
constexpr int kReachable = 48;

// Whether a strip along the top of `frame` lies on some screen.
bool reachable(const QRect &frame)
{
    const QRect top(frame.left(), frame.top(), frame.width(), kReachable);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(top);
        if (overlap.width() >= kReachable && overlap.height() >= kReachable / 2)
            return true;
    }
    return false;
}

// Fits `window` to the screen it is on and puts it in the middle there.
void centreOn(QWidget &window, const QScreen *screen, QSize wanted)
{
    const QRect room = screen->availableGeometry();
    const QSize size = wanted.boundedTo(room.size() * kFirstShare);
    window.resize(size);
    window.move(room.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

void WindowGeometry::restore(QWidget &window)
{
    const std::unique_ptr<QSettings> settings = platform::AppSettings::open();
    const QByteArray saved = settings->value(QString::fromLatin1(kKey)).toByteArray();
    if (saved.isEmpty() || !window.restoreGeometry(saved)) {
        window.resize(kFirstSize.boundedTo(window.screen()->availableSize() * kFirstShare));
        return;
    }
    if (window.isMaximized() || window.isFullScreen())
        return;
    // Qt moves a window that would open off-screen only partly back; a screen taken away since
    // (a monitor unplugged, a laptop off its dock) can still leave it out of reach.
    const QRect frame = window.frameGeometry();
    if (!reachable(frame)) {
        centreOn(window, QGuiApplication::primaryScreen(), window.size());
        return;
    }
    // Within reach but partly off its screen: all of it comes onto the screen it is on.
    const QScreen *screen = QGuiApplication::screenAt(frame.topLeft() + QPoint(kReachable, 0));
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (room.isEmpty() || room.contains(frame))
        return;
    const QSize size = window.size().boundedTo(room.size());
    window.resize(size);
    const QRect fitted = window.frameGeometry();
    window.move(std::clamp(fitted.left(), room.left(),
                           std::max(room.left(), room.right() - fitted.width() + 1)),
                std::clamp(fitted.top(), room.top(),
                           std::max(room.top(), room.bottom() - fitted.height() + 1)));
}

void WindowGeometry::save(const QWidget &window)
{
    const std::unique_ptr<QSettings> settings = platform::AppSettings::open();
    settings->setValue(QString::fromLatin1(kKey), window.saveGeometry());
    settings->sync();
}

} // namespace app
