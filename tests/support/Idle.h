#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>

namespace support {

// How long the application may keep itself busy before a test calls it a hang. The wait ends as
// soon as the application rests; a loaded machine took more than 5 s to lay out and paint a
// 3840x2160 window.
inline constexpr int kIdleTimeoutMs = 30000;

// Delivers every pending event and everything those events post in turn (layout requests, queued
// completions of the store, deferred deletions), until one whole pass over the queue delivers
// nothing: the state a user sees once the app has nothing left to do. With animations off that
// moment always comes, so "nothing happens later" can be checked without guessing a wait. False
// when the application was still busy after `timeoutMs`.
[[nodiscard]] inline bool runUntilIdle(int timeoutMs = kIdleTimeoutMs)
{
    struct Counter final : QObject {
        int delivered = 0;
        bool eventFilter(QObject *, QEvent *) override
        {
            ++delivered;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const QDeadlineTimer deadline(timeoutMs);
    bool idle = false;
    while (!idle && !deadline.hasExpired()) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        idle = counter.delivered == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return idle;
}

} // namespace support
