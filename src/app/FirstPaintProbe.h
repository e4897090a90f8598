#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>

namespace app {

// For the start-up benchmark, which starts the program and a bare Qt window alternately and
// compares them: once `window` has been painted for the first time, say so on standard output,
// with the process's peak resident memory so far ("painted <kB>"), and quit. Header-only, so
// the bare window uses the very same probe without linking the application.
class FirstPaintProbe final : public QObject {
public:
    static constexpr auto kVariable = "VOQ_FIRST_PAINT_PROBE";

    // Watches `window` when the variable is set; does nothing otherwise.
    static void watchIfAsked(QWidget *window)
    {
        if (qEnvironmentVariableIsSet(kVariable))
            QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(window));
    }

    // VmHWM of /proc/self/status in kB; 0 where there is no such file.
    static long peakResidentKb()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
        return 0;
    }

private:
    explicit FirstPaintProbe(QObject *parent)
        : QObject(parent)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Queued: the paint this event starts is flushed to the screen before it runs.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("painted %ld\n", peakResidentKb());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

    QWidget *m_window;
    bool m_painted = false;
};

} // namespace app
