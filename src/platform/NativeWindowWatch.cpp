#include "platform/NativeWindowWatch.h"

#include <QCoreApplication>

#if defined(VOQ_HAVE_XCB)
#include <xcb/xproto.h>
#endif

namespace platform {

NativeWindowWatch::NativeWindowWatch(std::function<quintptr()> currentWindow,
                                     std::function<void()> lost)
    : m_currentWindow(std::move(currentWindow))
    , m_lost(std::move(lost))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

NativeWindowWatch::~NativeWindowWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool NativeWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message,
                                          qintptr * /*result*/)
{
#if defined(VOQ_HAVE_XCB)
    if (!m_lost || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Only the server reports a destruction: the top bit of the code marks an event another
    // client sent, and the same code sent by a client is a forgery.
    if (event->response_type != XCB_DESTROY_NOTIFY)
        return false;
    const xcb_window_t window = static_cast<const xcb_destroy_notify_event_t *>(message)->window;
    if (window == 0 || window != m_currentWindow())
        return false;
    std::exchange(m_lost, nullptr)();
#else
    // Only X11 lets another client destroy the window.
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

} // namespace platform
