/*
 * Retries a caller's save while another program holds the file, spacing the attempts with a
 * single-shot timer. run() stores the attempt, notes the start time and the first pause, and calls
 * tryOnce() at once. Each Held answer asks nextPause() for the wait and starts the timer, whose
 * timeout calls tryOnce() again. Any other answer, or a spent deadline, emits finished.
 * finishNow() stops the timer and runs the same loop synchronously with sleeps, sharing m_attempt,
 * m_started and m_nextPause.
 */
#include "platform/HeldFile.h"

#include <algorithm>
#include <thread>

#if defined(Q_OS_WIN)
#include "platform/windows/FileSharing.h"
#endif

namespace platform {

bool isHeldByAnotherProgram(const QString &path)
{
#if defined(Q_OS_WIN)
    return windows::isHeldByAnotherProgram(path);
#else
    Q_UNUSED(path)
    return false;
#endif
}

HeldFileRetry::HeldFileRetry(QObject *parent)
    : HeldFileRetry(Timing{}, parent)
{}

HeldFileRetry::HeldFileRetry(Timing timing, QObject *parent)
    : QObject(parent)
    , m_timing(timing)
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &HeldFileRetry::tryOnce);
}

void HeldFileRetry::run(std::function<Outcome()> attempt)
{
    m_attempt = std::move(attempt);
    // While the timer waits, only the stored attempt changes. The pending timeout then runs the
    // new one.
    if (isRunning())
        return;
    m_started = std::chrono::steady_clock::now();
    m_nextPause = m_timing.firstPause;
    tryOnce();
}

void HeldFileRetry::tryOnce()
{
    const Outcome outcome = m_attempt();
    if (outcome != Outcome::Held) {
        Q_EMIT finished(outcome == Outcome::Done);
        return;
    }
    if (const std::optional<std::chrono::milliseconds> pause = nextPause())
        m_pause.start(*pause);
    else
        Q_EMIT finished(false);
}

void HeldFileRetry::finishNow()
{
    if (!isRunning())
        return;
    // The wait already begun is kept, so the next attempt comes no sooner than the timer would
    // have run it.
    std::chrono::milliseconds pause = m_pause.remainingTimeAsDuration();
    m_pause.stop();
    for (;;) {
        std::this_thread::sleep_for(pause);
        const Outcome outcome = m_attempt();
        if (outcome != Outcome::Held) {
            Q_EMIT finished(outcome == Outcome::Done);
            return;
        }
        const std::optional<std::chrono::milliseconds> next = nextPause();
        if (!next) {
            Q_EMIT finished(false);
            return;
        }
        pause = *next;
    }
}

std::optional<std::chrono::milliseconds> HeldFileRetry::nextPause()
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_started);
    const auto left = m_timing.giveUpAfter - elapsed;
    if (left <= std::chrono::milliseconds::zero())
        return std::nullopt;
    // The last pause ends at the deadline, so the last attempt comes when the time is up.
    const std::chrono::milliseconds pause = std::min(m_nextPause, left);
    // With the default timing the pauses run 100, 200, 400, 800 ms, then 1000 ms for each later
    // one. Each is cut to the time left of the 5000 ms.
    m_nextPause = std::min(m_nextPause * 2, m_timing.longestPause);
    return pause;
}

} // namespace platform
