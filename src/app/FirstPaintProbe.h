#pragma once

#include "app/FirstPaint.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QWidget>

#include <cstdio>

namespace app {

// For the start-up benchmark, which starts the program and a bare Qt window alternately and
// compares them: once `window` has been painted for the first time, say so on standard output,
// with the process's peak resident memory so far ("painted <kB>"), and quit. Header-only, so
// the bare window uses the very same probe without linking the application.
struct FirstPaintProbe {
    static constexpr auto kVariable = "VOQ_FIRST_PAINT_PROBE";

    // Watches `window` when the variable is set; does nothing otherwise.
    static void watchIfAsked(QWidget *window)
    {
        if (!qEnvironmentVariableIsSet(kVariable))
            return;
        afterFirstPaint(window, [] {
            std::printf("painted %ld\n", peakResidentKb());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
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
};

} // namespace app
