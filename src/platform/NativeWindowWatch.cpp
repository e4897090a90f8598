#include "platform/NativeWindowWatch.h"

#include <QCoreApplication>

#include <cstring>

namespace platform {

namespace {

// An X11 event as Qt's xcb platform hands it over: 32 bytes, the event's code in the first (its
// top bit marks an event another client sent); for DestroyNotify, the destroyed window as a
// 32-bit number at byte 8.
constexpr quint8 kX11DestroyNotify = 17;
constexpr std::size_t kX11WindowOffset = 8;

} // namespace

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
    if (!m_lost || eventType != "xcb_generic_event_t")
        return false;
    const auto *bytes = static_cast<const unsigned char *>(message);
    // Only the server reports a destruction; the same code sent by a client is a forgery.
    if (bytes[0] != kX11DestroyNotify)
        return false;
    quint32 window = 0;
    std::memcpy(&window, bytes + kX11WindowOffset, sizeof window);
    if (window == 0 || window != m_currentWindow())
        return false;
    std::exchange(m_lost, nullptr)();
    return false;
}

} // namespace platform
