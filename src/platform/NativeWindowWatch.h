#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <functional>

namespace platform {

// Tells when the window system destroys the program's window from outside it: on X11 any client
// may destroy any window, and the toolkit then goes on as if the window were still there. (On
// Windows only the thread that made a window can destroy it.)
class NativeWindowWatch : public QAbstractNativeEventFilter {
public:
    // `currentWindow` names the native window at the moment of asking (0 for none), so that one
    // the toolkit replaces by a new one of its own is not taken for lost; `lost` runs once.
    NativeWindowWatch(std::function<quintptr()> currentWindow, std::function<void()> lost);
    ~NativeWindowWatch() override;
    Q_DISABLE_COPY_MOVE(NativeWindowWatch)

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<quintptr()> m_currentWindow;
    std::function<void()> m_lost;
};

} // namespace platform
