#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// True when another program holds the file open so that it cannot be replaced now: on Windows a
// sharing or lock violation, as OneDrive, Dropbox, an antivirus scanner or a colleague's program
// on an SMB share cause while they read it. Systems without such locks never answer true.
bool isHeldByAnotherProgram(const QString &path);

// Tries again to replace a file that another program holds, with growing pauses, for a few
// seconds: such holds are mostly a sync client or a scanner reading the file for a moment. Each
// attempt is the caller's whole save (read again, merge, write a temporary, rename it over the
// file), so a later attempt writes what is current then. An attempt that fails must leave the
// file as it was: the rename over it is the only step that touches it.
class HeldFileRetry : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Done,   // the file has been replaced
        Held,   // another program holds it: try again after a pause
        Failed, // something else went wrong: trying again would not help now
    };

    struct Timing {
        std::chrono::milliseconds firstPause{100};
        std::chrono::milliseconds longestPause{1000};
        std::chrono::milliseconds giveUpAfter{5000}; // from the first attempt
    };

    explicit HeldFileRetry(QObject *parent = nullptr);
    HeldFileRetry(Timing timing, QObject *parent);

    // The first attempt runs at once. Called while attempts are under way, it replaces the
    // attempt for the next try and keeps the pauses and the time left.
    void run(std::function<Outcome()> attempt);
    bool isRunning() const { return m_pause.isActive(); }
    // The remaining attempts here and now, their pauses slept: for the program's quitting, when
    // there is no later turn of the event loop. Nothing when no attempt is waiting.
    void finishNow();

    void setTiming(const Timing &timing) { m_timing = timing; }

Q_SIGNALS:
    // After the attempt that answered Done or Failed, or the last one while still held.
    void finished(bool done);

private:
    void tryOnce();
    // Before the next attempt, or nothing when the time is up.
    std::optional<std::chrono::milliseconds> nextPause();

    Timing m_timing;
    QTimer m_pause;
    std::function<Outcome()> m_attempt;
    std::chrono::milliseconds m_nextPause{};
    std::chrono::steady_clock::time_point m_started;
};

} // namespace platform
