// The start-up benchmark's probe, loaded by Qt into the unchanged program and into the bare
// window alike when QT_QPA_GENERIC_PLUGINS names it ("voqfirstpaint"): both are timed by the very
// same code, and the shipped program carries none of it. Once a window of the process has been
// painted for the first time, it prints "painted <kB>" on standard output, with the process's
// peak resident memory so far, and quits.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QWidget>

#include <cstdio>

namespace {

// VmHWM of /proc/self/status in kB; 0 where there is no such file.
long peakResidentKb()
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

class FirstPaintProbe final : public QObject {
public:
    FirstPaintProbe() { QCoreApplication::instance()->installEventFilter(this); }

private:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A widget of a shown window: a widget painted into an image for a cache is not a frame.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window()->isVisible()) {
            QCoreApplication::instance()->removeEventFilter(this);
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
};

} // namespace

class FirstPaintProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "voqfirstpaint.json")
public:
    QObject *create(const QString &key, const QString &specification) override
    {
        Q_UNUSED(specification)
        if (key != u"voqfirstpaint")
            return nullptr;
        return new FirstPaintProbe;
    }
};

#include "FirstPaintProbe.moc"
